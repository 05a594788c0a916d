// Trying the current query: counting the matching records with a progress
// line per record, and viewing the matches one at a time, field by field.
// The query text is compiled once and evaluated per record.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "query/condition_text.h"
#include "query/query_session.h"
#include "toolkit/toolkit.h"

namespace qd {

namespace {

// A number right-aligned in 10 characters, as STR(n, 10) shows it.
std::string str10(long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%10ld", n);
  return buf;
}

// The progress line of the count at record `recno`, matches so far.
void showCountProgress(Runtime& rt, std::uint32_t recno, long matches) {
  ScreenBuffer& screen = rt.console.screen();
  const std::uint8_t attr = rt.console.standardAttr();
  screen.write(6, 35, str10(static_cast<long>(recno)) + " records counted", attr);
  screen.write(7, 35, str10(matches) + " matches found  ", attr);
  rt.console.refresh(true);
}

}  // namespace

// Tables of this platform carry no index: record-number order is the only
// order, so there is no index order to put aside and back for either item.

void QuerySession::countMatches() {
  Table* table = rt.areas.table();
  if (!table) return;
  const CompiledRef cond = rt.expr.compile(queryExp());
  table->goTop();
  makewind(rt, "countq", 5, 20, 9, 70, normColor());
  Console& con = rt.console;
  con.say(5, 22, "[Count matches for Query:]");
  con.say(6, 22, "Counting  ");
  kount_hold = 0;
  if (rt.expr.testsRecordBytes(*cond)) {
    // The condition reads only record bytes: the records are tested where
    // the table holds them, a window at a time. A frame due while a window
    // is counted shows the line as it stood at the window's first record
    // (the count before that record's own match, as q_ctl_ gives it); the
    // last record's line, which stays on the screen, is always drawn.
    const std::uint32_t last = table->recCount();
    long matches = 0;
    while (!table->eof()) {
      const Table::RecordRun run = table->heldRecords();
      if (con.frameDue()) showCountProgress(rt, run.recNo, matches);
      const std::uint32_t end = run.recNo + run.count;  // one past the window
      if (end > last) {
        // The window holds the last record: the records before it, its
        // line, then the last record itself.
        const std::uint32_t before = last - run.recNo;
        matches += rt.expr.countRecords(*cond, run.first, before, run.recordLen);
        showCountProgress(rt, last, matches);
        matches += rt.expr.countRecords(*cond, run.first + std::size_t{before} * run.recordLen, run.count - before,
                                        run.recordLen);
      } else {
        matches += rt.expr.countRecords(*cond, run.first, run.count, run.recordLen);
      }
      table->goTo(end);
    }
    kount_hold = matches;
  } else {
    while (!table->eof()) {
      const bool match = rt.expr.test(cond);
      q_ctl_();
      if (match) ++kount_hold;
      table->skip(1);
    }
  }
  con.say(7, 35, str10(kount_hold) + " matches found  ");
  con.say(8, 22, "Press a key");
  con.waitKey();
  killwind(rt, "countq", 5, 20, 9, 70);
}

bool QuerySession::q_ctl_() {
  // The progress line is due for every record, but only the frames the
  // console draws (a few dozen a second) can show it: the cells are written
  // for those, and for the last record, whose line stays on the screen, so
  // counting a million records costs a counter per record, not a line.
  const Table* table = rt.areas.table();
  const bool last = table->recNo() >= table->recCount();
  if (!last && !rt.console.frameDue()) return true;
  showCountProgress(rt, table->recNo(), kount_hold);
  return true;
}

void QuerySession::viewMatches() { qview_r(); }

void QuerySession::showViewPage(int startFld, int& maxInBox) {
  Console& con = rt.console;
  Table* table = rt.areas.table();
  con.say(3, 12, "RECORD " + str10(static_cast<long>(table->recNo())) + " ]");
  con.clear(4, 11, 19, 69);
  maxInBox = std::min(startFld + 14, fld_count);
  int row = 4;
  for (int k = startFld; k <= maxInBox; ++k, ++row) {
    std::string line = field_desc[k - 1].isText() ? field_desc[k - 1].str() : std::string();
    if (line.size() < 20) line.resize(20, ' ');
    const std::string& name = fields[k - 1].str();
    if (rt.expr.type(name) == "M") {
      line += " (MEMO FIELD)";
    } else {
      line += " " + var2char(rt, name).substr(0, 35);
    }
    con.say(row, 12, line);
  }
}

std::string QuerySession::qview_r() {
  Table* table = rt.areas.table();
  if (!table) return "";
  Console& con = rt.console;
  const CompiledRef cond = rt.expr.compile(queryExp());
  auto matches = [&] { return rt.expr.test(cond); };

  plswait(rt, true);
  const bool found = rt.areas.locate(matches);
  plswait(rt, false);
  if (!found) {
    msg(rt, {"No matches"});
    return "";
  }

  makewind(rt, "show_quer", 3, 10, 20, 70, con.color());
  con.say(20, 12, "[  ( N ) Next match    ( Q ) Quit    (\x18\x19)  More Fields  ]");
  int start_fld = 1;
  int max_in_box = 0;
  showViewPage(start_fld, max_in_box);
  for (;;) {
    const int k = con.waitKey();
    if (k == 'N' || k == 'n') {
      const std::string color = con.color();
      con.setColor("*" + color);
      con.say(3, 50, "[ Searching... ]");
      const bool more = rt.areas.continueLocate();
      con.setColor(color);
      con.say(3, 50, std::string(16, '\xC4'));
      if (!more) {
        msg(rt, {"No more matches"});
        break;
      }
    } else if (k == 'Q' || k == 'q') {
      break;
    } else if (k == key::Up) {
      start_fld = start_fld == 1 ? 1 : std::max(start_fld - 20, 1);
    } else if (k == key::Down) {
      start_fld = max_in_box + 1 > fld_count ? 1 : max_in_box + 1;
    }
    showViewPage(start_fld, max_in_box);
  }

  table->goTop();
  killwind(rt, "show_quer", 3, 10, 20, 70);
  return "";
}

}  // namespace qd
