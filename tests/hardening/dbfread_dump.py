#!/usr/bin/python3
# Dumps a table as python3-dbfread (Debian's package) reads it, for the
# hardening tests to compare with the table layer: one line per record (the
# deleted ones too, after the others), each field's bytes in hex, separated
# by blanks; character fields without trailing blanks, memos as their text
# ("-" for none). Exits 1 with the reader's error when it cannot read.
import sys

from dbfread import DBF


def hexof(v):
    if v is None:
        return "-"
    if isinstance(v, bytes):
        return v.hex() or "-"
    return v.encode("latin-1").hex() or "-"


def main():
    try:
        t = DBF(sys.argv[1], encoding="latin-1", char_decode_errors="strict", load=False)
        rows = [r for r in t] + [r for r in t.deleted]
        for r in rows:
            print(" ".join(hexof(r[name]) for name in t.field_names))
    except Exception as e:  # noqa: BLE001 - any failure of the reader is the finding
        print("dbfread:", type(e).__name__, e)
        sys.exit(1)


main()
