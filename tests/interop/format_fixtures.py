#!/usr/bin/python3
# Writes tables of several formats and code pages with python3-dbf (Debian's
# package) into the directory given, then prints each one as python3-dbfread
# reads it, for the table layer to be compared with: one line per field,
#   FILE <tab> record <tab> field <tab> value
# a text as the hex of its UTF-8 ("" when empty), a number in repr, a date
# as YYYYMMDD, a logical as T/F, None as "-".
import datetime
import decimal
import os
import sys

import dbf
from dbfread import DBF

D = datetime.date
T = datetime.datetime
MEMO = "Chère Renée,\r\nça va? «Très» bien — “quoted” ‘text’ … €5"

TABLES = [
    ("DB3_1252.DBF", "db3", "cp1252",
     "NAME C(20); AMT N(10,2); BORN D; OK L; NOTE M",
     [("Renée Müller", 1234.5, D(1970, 5, 17), True, MEMO),
      ("Zoë O’Brien", -3, None, False, ""),
      ("Ångström", 0, D(2000, 2, 29), False, "plain")]),
    ("DB3_1250.DBF", "db3", "cp1250",
     "NAME C(20); CITY C(20)",
     [("Łukasz Żółć", "Łódź"), ("Dvořák", "Plzeň")]),
    ("DB3_866.DBF", "db3", "cp866",
     "NAME C(12)",
     [("Иван",), ("Ann",)]),
    ("CLP_850.DBF", "clp", "cp850",
     "NAME C(300); AMT N(8,2); NOTE M",
     [("Émile " * 40, 12.5, "Mémo of Émile"), ("short", 7, "")]),
    ("FP_850.DBF", "fp", "cp850",
     "NAME C(20); AMT N(8,2); RATE F(10,3); NOTE M; PIC G",
     [("François", 99.95, 1.5, "Mémo FoxPro\r\nsecond line", None),
      ("Noël", 0, 0, "", None)]),
    ("VFP_1252.DBF", "vfp", "cp1252",
     "NAME C(20) NULL; AMT N(8,2) NULL; COUNT I; PRICE Y; RATIO B; STAMP T; NOTE M NULL; DUE D NULL; PIC G",
     [("Renée", 12.5, -7, 1234.5678, 3.25, T(2021, 3, 4, 5, 6, 7), MEMO, D(2020, 1, 2), None),
      (None, None, 2147483646, -0.5, -1e6, None, None, None, None),
      ("José", 0, 0, 0, 0, T(1999, 12, 31, 23, 59, 59), "x", D(1999, 12, 31), None)]),
]


def write(directory):
    for name, kind, cp, spec, rows in TABLES:
        t = dbf.Table(os.path.join(directory, name), spec, dbf_type=kind, codepage=cp)
        t.open(dbf.READ_WRITE)
        for r in rows:
            t.append(r)
        t.close()


def shown(v):
    if v is None:
        return "-"
    if isinstance(v, bool):
        return "T" if v else "F"
    if isinstance(v, (int, float)):
        return repr(v)
    if isinstance(v, decimal.Decimal):
        return str(v)
    if isinstance(v, datetime.datetime):
        return v.strftime("%Y%m%d")
    if isinstance(v, datetime.date):
        return v.strftime("%Y%m%d")
    if isinstance(v, bytes):
        return "bytes"
    return v.encode("utf-8").hex()


def dump(directory):
    for name, *_ in TABLES:
        t = DBF(os.path.join(directory, name), char_decode_errors="strict")
        for i, r in enumerate(t, 1):
            for field in t.field_names:
                print("\t".join([name, str(i), field.upper(), shown(r[field])]))


write(sys.argv[1])
dump(sys.argv[1])
