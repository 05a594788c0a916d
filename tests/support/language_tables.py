#!/usr/bin/python3
# Writes the tables of several languages into the directory given, with
# python3-dbf (Debian's package): the Windows-1251, 866, 1250, 1253 and 1252
# tables users bring, and two as GDAL and LibreOffice write them, language
# byte 0 with the code page named in a .cpg file beside the table (one in
# Windows-1251, one in UTF-8). Prints nothing.
import os
import sys

import dbf

NOTE = "Дорогой Иван, счёт № 5 — €12"

TABLES = [
    # name, code page, fields, records, .cpg text (None: the header says it)
    ("RU.DBF", "cp1251", "NAME C(20); CITY C(20); NOTE M",
     [("ИВАН", "Москва", NOTE), ("ПЁТР", "Тверь", ""), ("ОЛЬГА", "Omsk", ""),
      ("€ EURO", "Paris", ""), ("EURO", "Berlin", "")], None),
    ("DOS866.DBF", "cp866", "NAME C(12)", [("Иван",), ("Ёжик",), ("Ann",)], None),
    ("PL.DBF", "cp1250", "NAME C(20)", [("Łukasz Żółw",), ("Dvořák",), ("LUKASZ",)], None),
    ("GR.DBF", "cp1253", "NAME C(20)", [("Ωμέγα",), ("Αθηνά",), ("alpha",)], None),
    ("WE.DBF", "cp1252", "NAME C(20)", [("Zoë",), ("€ Euro",), ("Renée",)], None),
    ("GDAL_RU.DBF", "cp1251", "NAME C(20)", [("ИВАН",), ("Ольга",)], "1251\r\n"),
    ("LO_UTF8.DBF", "utf8", "NAME C(20)", [("Иван",), ("Łukasz",), ("€ Ωμέγα",)], "UTF-8"),
]


def write(directory):
    for name, cp, spec, rows, cpg in TABLES:
        path = os.path.join(directory, name)
        t = dbf.Table(path, spec, dbf_type="db3", codepage=cp)
        t.open(dbf.READ_WRITE)
        for r in rows:
            t.append(r)
        t.close()
        if cpg is not None:
            with open(path, "r+b") as f:  # language byte 0: the .cpg names the code page
                f.seek(29)
                f.write(b"\0")
            with open(os.path.join(directory, name[:-4] + ".cpg"), "w") as f:
                f.write(cpg)


write(sys.argv[1])
