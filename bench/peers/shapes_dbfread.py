#!/usr/bin/python3
# Peer of the query shapes benchmark: each shape of bench/query_shapes.tsv
# counted over a table with python3-dbfread (Debian's package), as a script
# would do it at its best: once with raw=True (the field bytes as they are,
# read here only as far as the test needs) and once decoded (dbfread's own
# values). Deleted records count too (QUILLDOC never filters them): dbfread
# keeps them apart, in table.deleted. Prints one line per shape:
#   <line number> <count raw> <seconds raw> <count decoded> <seconds decoded>
#   shapes_dbfread.py <table.dbf> <query_shapes.tsv>
import sys
import time

from dbfread import DBF

CODES = "01230120022455012623010202"


def sx(s):
    """SOUNDEX as the program computes it: ASCII letters only, vowels, H, W
    and Y code 0 and separate equal codes, "0000" without a letter."""
    out, prev = "", ""
    for ch in s:
        c = ch.upper() if "a" <= ch <= "z" else ch
        if not ("A" <= c <= "Z"):
            continue
        code = CODES[ord(c) - 65]
        if not out:
            out, prev = c, code
            continue
        if code != "0" and code != prev:
            out += code
            if len(out) == 4:
                break
        prev = code
    return (out or "0").ljust(4, "0")


def xcmp(a, b):
    """The non-exact comparison: the shorter length compared; a longer left
    text equals a shorter right one that it begins with."""
    n = min(len(a), len(b))
    if a[:n] != b[:n]:
        return -1 if a[:n] < b[:n] else 1
    return 0 if len(a) >= len(b) else -1


def val(s):
    s = s.lstrip(" \t\r\n")
    digits = ""
    for ch in s:
        if not ch.isdigit():
            break
        digits += ch
    return int(digits) if digits else 0


def accessors(table, raw):
    widths = {f.name: f.length for f in table.fields}
    if raw:
        def c(r, name):
            return r[name].decode("cp437")

        def n(r, name):
            b = r[name].strip()
            return float(b) if b else 0.0

        def d(r, name):
            b = r[name]
            return b.decode() if b.strip() else ""

        def l(r, name):
            return r[name] in (b"T", b"t", b"Y", b"y")
    else:
        def c(r, name):
            return r[name].ljust(widths[name])

        def n(r, name):
            v = r[name]
            return v if v is not None else 0.0

        def d(r, name):
            v = r[name]
            return v.strftime("%Y%m%d") if v is not None else ""

        def l(r, name):
            return r[name] is True
    return c, n, d, l


def count(path, test, raw):
    t0 = time.perf_counter()
    if raw:
        table = DBF(path, raw=True, load=False)
    else:
        table = DBF(path, encoding="cp437", load=False)
    c, n, d, l = accessors(table, raw)
    pred = eval("lambda r: " + test, {"c": c, "n": n, "d": d, "l": l, "sx": sx, "xcmp": xcmp, "val": val})
    k = sum(1 for r in table if pred(r)) + sum(1 for r in table.deleted if pred(r))
    return k, time.perf_counter() - t0


def main():
    path, shapes = sys.argv[1], sys.argv[2]
    with open(shapes, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            test = line.split("\t")[2]
            kr, sr = count(path, test, True)
            kd, sd = count(path, test, False)
            print(number, kr, "%.4f" % sr, kd, "%.4f" % sd, flush=True)


main()
