// Trying the current query: counting the matching records with a progress
// line, and viewing the matches one at a time, field by field. The query
// text is compiled once; the count is the platform's.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "query/condition_text.h"
#include "query_builder/query_guard.h"
#include "query_builder/query_session.h"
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
  ScreenBuffer& screen = rt.screen.buffer();
  const std::uint8_t attr = rt.screen.standardAttr();
  screen.write(6, 35, str10(static_cast<long>(recno)) + " records counted", attr);
  screen.write(7, 35, str10(matches) + " matches found  ", attr);
  rt.screen.refresh(true);
}

// Takes every key typed so far (none is left for a later screen); true
// when Esc was among them.
bool dropTypedKeys(Console& con) {
  bool esc = false;
  while (const int k = con.keyboard.inkey(-1)) esc = esc || k == key::Esc;
  return esc;
}

}  // namespace

// Tables of this platform carry no index: record-number order is the only
// order, so there is no index order to put aside and back for either item.

void QuerySession::countMatches() {
  Table* table = rt.areas.table();
  if (!table) return;
  CompiledRef cond;
  if (!underQueryGuard(
          rt, [&] { cond = rt.expr.compile(queryExp()); }, false))
    return;
  const ScopedWindow window(rt, "countq", 5, 20, 9, 70, normColor());
  Console& con = rt.console;
  con.screen.say(5, 22, "[Count matches for Query:]");
  con.screen.say(6, 22, "Counting  ");
  count_.matches = 0;
  // The platform's count walks the table and reports on its way; the line
  // is drawn for the frames the console shows (a few dozen a second) and
  // for the end, whose line stays on the screen. A fault of the query on
  // some record stops the count there: its message shows over the progress
  // lines, and the builder's menu comes back.
  CountResult counted;
  const bool ran = underQueryGuard(rt, [&] {
    counted = rt.expr.count(cond, [&](std::uint32_t records, std::uint32_t matches) {
      count_.matches = matches;
      return countProgress(records, records > 0 && records == table->recCount());
    });
  });
  if (!ran) return;
  count_.matches = counted.matches;
  if (counted.stopped) {
    // How far it got stays on the screen.
    con.screen.say(6, 22, "Stopped   ");
    showCountProgress(rt, counted.counted, count_.matches);
  }
  con.screen.say(7, 35, str10(count_.matches) + " matches found  ");
  // Keys typed while the count ran are not meant for the screens after it.
  dropTypedKeys(con);
  con.screen.say(8, 22, "Press a key");
  con.keyboard.waitKey();
}

bool QuerySession::countProgress(std::uint32_t records, bool last) {
  // The progress line is due for every record, but only the frames the
  // console draws can show it: the cells are written for those and for the
  // last record, so counting a million records costs no line per record.
  Console& con = rt.console;
  if (last || con.screen.frameDue()) showCountProgress(rt, records, count_.matches);
  if (last || records == 0) return true;
  // Keys typed during the count are taken as they come; Esc among them
  // offers to stop, with the count so far on the screen.
  if (!dropTypedKeys(con)) return true;
  showCountProgress(rt, records, count_.matches);
  return !messyn(rt, "Abort ?");
}

int QuerySession::showViewPage(int first) {
  Console& con = rt.console;
  Table* table = rt.areas.table();
  con.screen.say(3, 12, "RECORD " + str10(static_cast<long>(table->recNo())) + " ]");
  con.screen.clear(4, 11, 19, 69);
  const FieldChoices& all = fields_.all;
  const int last = std::min(first + 14, static_cast<int>(all.names.size()));
  int row = 4;
  for (int k = first; k <= last; ++k, ++row) {
    const Value& desc = all.shown[static_cast<std::size_t>(k - 1)];
    std::string line = desc.isText() ? desc.str() : std::string();
    if (line.size() < 20) line.resize(20, ' ');
    const std::string& name = all.names[static_cast<std::size_t>(k - 1)];
    // A field of the table is read from the record, whatever its name; a
    // text of a caller's list is evaluated.
    const int field = tableField(name);
    const bool memo =
        field >= 0 ? table->fields()[static_cast<std::size_t>(field)].type == 'M' : rt.expr.type(name) == "M";
    if (memo) {
      line += " (MEMO FIELD)";
    } else {
      line += " " + (field >= 0 ? var2char(rt, table->value(field)) : var2char(rt, name)).substr(0, 35);
    }
    con.screen.say(row, 12, line);
  }
  return last;
}

void QuerySession::viewMatches() {
  Table* table = rt.areas.table();
  if (!table) return;
  Console& con = rt.console;
  CompiledRef cond;
  if (!underQueryGuard(
          rt, [&] { cond = rt.expr.compile(queryExp()); }, false))
    return;
  auto matches = [&] { return rt.expr.test(cond); };

  // A fault of the query on a record ends the view with its message.
  plswait(rt, true);
  bool found = false;
  const bool searched = underQueryGuard(
      rt, [&] { found = rt.areas.locate(matches); }, true, [&] { plswait(rt, false); });
  if (!searched) {
    table->goTop();
    return;
  }
  plswait(rt, false);
  if (!found) {
    msg(rt, {"No matches"});
    return;
  }

  ScopedWindow window(rt, "show_quer", 3, 10, 20, 70, con.screen.color());
  con.screen.say(20, 12, "[  ( N ) Next match    ( Q ) Quit    (\x18\x19)  More Fields  ]");
  const int fieldCount = static_cast<int>(fields_.all.names.size());
  int firstShown = 1;
  int lastShown = showViewPage(firstShown);
  for (;;) {
    const int k = con.keyboard.waitKey();
    if (k == 'N' || k == 'n') {
      const std::string color = con.screen.color();
      con.screen.setColor("*" + color);
      con.screen.say(3, 50, "[ Searching... ]");
      bool more = false;
      auto searchDone = [&] {
        con.screen.setColor(color);
        con.screen.sayGlyphs(3, 50, std::string(16, '\xC4'));
      };
      if (!underQueryGuard(
              rt, [&] { more = rt.areas.continueLocate(); }, true, searchDone))
        break;
      searchDone();
      if (!more) {
        msg(rt, {"No more matches"});
        break;
      }
    } else if (k == 'Q' || k == 'q') {
      break;
    } else if (k == key::Up) {
      firstShown = firstShown == 1 ? 1 : std::max(firstShown - 20, 1);
    } else if (k == key::Down) {
      firstShown = lastShown + 1 > fieldCount ? 1 : lastShown + 1;
    }
    lastShown = showViewPage(firstShown);
  }

  table->goTop();
  window.close();
}

}  // namespace qd
