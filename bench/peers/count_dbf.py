#!/usr/bin/python3
# Peer of the count benchmark: the records of a table matching
#   (STATE="MA").AND.(AMOUNT>=25000.00).OR.!EMPTY(DUE)
# counted with python3-dbf (Debian's package), as a script would do it.
# STATE="MA" is xBase's non-exact compare: the field starts with "MA".
# Deleted records count too (QUILLDOC never filters them). Prints the count
# and the seconds taken.
#   count_dbf.py <table.dbf>
import sys
import time

import dbf


def main():
    t0 = time.perf_counter()
    table = dbf.Table(sys.argv[1], codepage="cp437")
    table.open(dbf.READ_ONLY)
    n = 0
    for rec in table:
        due = rec.due
        if due or (rec.state.startswith("MA") and rec.amount is not None and rec.amount >= 25000.00):
            n += 1
    table.close()
    print(n, "%.3f" % (time.perf_counter() - t0))


main()
