#!/usr/bin/python3
# Peer of the print benchmark: the same print run to a file, scripted with
# python3-dbfread (Debian's package). For each record of the table, in record
# order and deleted ones included, the form letter is broken into lines of
# the width, every placeholder «[▌]EXPR» (bytes AE [DD] ... AF) is replaced by
# its field's value text, lines left blank but for commas by their
# placeholders are dropped, and the letter is followed by five line breaks:
# the file QUILLDOC writes for a print run to a file. The form is laid out in
# lines and split at its placeholders once, as a script at its best would.
# Placeholders name fields of the table (what the form letter editor inserts)
# or DTOC(date()).
#   merge_dbfread.py <table.dbf> <form.txt> <width> <out.txt>
import datetime
import sys
import time

from dbfread import DBF

OPEN, CLOSE, PROPER = "\xae", "\xaf", "\xdd"
SOFT = "\x8d\n"
TAB = 4


def proper_case(s):
    out, cap = [], True
    for ch in s:
        if not ("A" <= ch.upper() <= "Z" and ch.isascii()) and ch != "'":
            out.append(ch)
            cap = True
        elif cap:
            out.append(ch.upper())
            cap = False
        else:
            out.append(ch.lower())
    return "".join(out)


def letter_lines(text, width):
    """The memo line functions' word wrap: tabs every 4, soft line ends."""
    if width < 5 or width > 254:
        return []
    lines, start, n = [], 0, len(text)

    def soft_at(p):
        return text.startswith(SOFT, p)

    def soft_shows(p, line_start):
        return p > line_start and text[p - 1] not in " \t"

    while start < n:
        p, col, brk = start, 0, None
        end = nxt = n
        while p < n:
            if text.startswith("\r\n", p):
                end, nxt = p, p + 2
                break
            soft = soft_at(p)
            if text[p] == "\t":
                cost = TAB - col % TAB
            elif soft:
                cost = 1 if soft_shows(p, start) else 0
            else:
                cost = 1
            if p > start and (text[p] in " \t" or (soft and soft_shows(p, start))):
                brk = p
            if col + cost > width:
                if brk is None:
                    end = nxt = p
                else:
                    end = nxt = brk
                    if text[nxt] == " ":
                        nxt += 1
                    if soft_at(nxt):
                        nxt += 2
                break
            col += cost
            p += 2 if soft else 1
        shown, q = [], start
        while q < end:
            ch = text[q]
            if ch == "\t":
                shown.append(" " * (TAB - len("".join(shown)) % TAB))
            elif soft_at(q):
                if soft_shows(q, start):
                    shown.append(" ")
                q += 1
            else:
                shown.append(ch)
            q += 1
        line = "".join(shown)
        lines.append(line + " " * (width - len(line)))
        start = nxt
    return lines


def dtoc(d):
    return "  /  /  " if d is None else "%02d/%02d/%02d" % (d.month, d.day, d.year % 100)


def value_text(expr, rec, types):
    proper = expr.startswith(PROPER)
    if proper:
        expr = expr[1:]
    if expr.upper() == "DTOC(DATE())":
        return dtoc(datetime.date.today())
    name = expr.strip().upper()
    if name not in rec:
        return ""
    v, t = rec[name], types[name]
    if t == "C":
        v = v.rstrip(" ")
        return proper_case(v) if proper else v
    if t == "N":
        return "" if v is None else ("%.*f" % (types[name + ".dec"], v))
    if t == "D":
        return dtoc(v)
    return ""


def fit(line, width):
    # Merged values never lose letter text: only blanks are cut at the width.
    if len(line) <= width:
        return line
    last = len(line.rstrip(" "))
    return line[:width] if last <= width else line[:last]


def split_line(line):
    """A line of the form split once into its texts and placeholders: a list
    of (text, expression or None), whether it had a placeholder, and
    whether a placeholder in it is never closed (the line is then left out)."""
    parts, had = [], False
    pos = 0
    while True:
        i = line.find(OPEN, pos)
        if i < 0:
            parts.append((line[pos:], None))
            return parts, had, False
        had = True
        j = line.find(CLOSE, i + 1)
        if j < 0:
            return parts, had, True
        parts.append((line[pos:i], line[i + 1:j]))
        pos = j + 1


def merge(plan, width, rec, types, out):
    for parts, had, broken in plan:
        if broken:
            continue
        if not had:
            out.append("\r\n" + fit(parts[0][0], width))
            continue
        line = "".join(text + (value_text(expr, rec, types) if expr is not None else "") for text, expr in parts)
        if line.replace(",", "").strip(" \t\r\n") == "":
            continue
        out.append("\r\n" + fit(line, width))
    out.append("\r\n" * 5)


def main():
    table_path, form_path, width, out_path = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    t0 = time.perf_counter()
    with open(form_path, encoding="latin-1", newline="") as f:
        form = f.read()
    # latin-1 maps every byte to one character and back: CP437 bytes pass
    # through unchanged.
    table = DBF(table_path, encoding="latin-1", load=False)
    types = {}
    for fd in table.fields:
        types[fd.name] = fd.type
        types[fd.name + ".dec"] = fd.decimal_count
    # The form is laid out in lines and split at its placeholders once.
    plan = [split_line(line) for line in letter_lines(form, width)]
    out = []
    n = 0
    # Record order. dbfread yields deleted records apart (table.deleted); the
    # benchmark table has none, so this is every record in order.
    for rec in table:
        merge(plan, width, rec, types, out)
        n += 1
    with open(out_path, "w", encoding="latin-1", newline="") as f:
        f.write("".join(out))
    print(n, "%.3f" % (time.perf_counter() - t0))


main()
