#!/usr/bin/python3
# Peer of the count benchmark: the records of a table matching
#   (STATE="MA").AND.(AMOUNT>=25000.00).OR.!EMPTY(DUE)
# counted with python3-dbfread (Debian's package), as a script would do it.
# STATE="MA" is xBase's non-exact compare: the field starts with "MA".
# Deleted records count too (QUILLDOC never filters them): dbfread keeps
# them apart, in table.deleted. Prints the count and the seconds taken.
#   count_dbfread.py <table.dbf>
import sys
import time

from dbfread import DBF


def matches(rec):
    due = rec["DUE"]
    amount = rec["AMOUNT"]
    return due is not None or (rec["STATE"].startswith("MA") and amount is not None and amount >= 25000.00)


def main():
    t0 = time.perf_counter()
    table = DBF(sys.argv[1], encoding="cp437", load=False)
    n = sum(1 for rec in table if matches(rec)) + sum(1 for rec in table.deleted if matches(rec))
    print(n, "%.3f" % (time.perf_counter() - t0))


main()
