// The table browser: layout (headings, separators, rows, highlight), start
// record, movement keys, the handler protocol, and a million-record table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "platform/console/keys.h"
#include "platform/table/work_areas.h"
#include "platform/ui/table_browser.h"
#include "support/headless_runtime.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

namespace fs = std::filesystem;
using test::HeadlessRuntime;
constexpr std::uint8_t kStd = 0x07, kEnh = 0x70;

// A fresh directory of this run's own (made by mkdtemp, so never one that
// another user's run left under the same name), removed when the test
// program ends.
fs::path freshDir(const std::string& /*what*/) {
  static std::vector<std::unique_ptr<test::ScratchDir>> dirs;
  dirs.push_back(std::make_unique<test::ScratchDir>());
  return dirs.back()->path();
}

const char* kNames[] = {"Alice", "Bob", "Carol", "Dave", "Eve", "Frank", "Grace", "Heidi", "Ivan", "Judy"};

// PEOPLE: NAME C(10), AGE N(3); n records named in order.
void makePeople(HeadlessRuntime& h, const fs::path& dir, int n) {
  std::string path = (dir / "PEOPLE.DBF").string();
  Table::create(path, {{"NAME", 'C', 10, 0}, {"AGE", 'N', 3, 0}, {"NOTES", 'M', 10, 0}});
  h.rt.areas.use(path, "PEOPLE", OpenMode::ReadWrite);
  Table* t = h.rt.areas.table();
  for (int i = 0; i < n; ++i) t->append({{0, Value::chr(kNames[i % 10])}, {1, Value::integer(20 + i)}});
  t->goTop();
}

// A table of n records with one field NUM N(7), written straight to disk.
void writeCounting(const std::string& path, std::uint32_t n) {
  std::ofstream f(path, std::ios::binary);
  unsigned char h[32] = {0x03, 90, 1, 1};
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<unsigned char>(n >> (8 * i));
  const int headerLen = 32 + 32 + 1, recordLen = 1 + 7;
  h[8] = headerLen & 0xFF;
  h[9] = headerLen >> 8;
  h[10] = recordLen & 0xFF;
  h[11] = recordLen >> 8;
  f.write(reinterpret_cast<char*>(h), 32);
  unsigned char fd[32] = {'N', 'U', 'M'};
  fd[11] = 'N';
  fd[16] = 7;
  f.write(reinterpret_cast<char*>(fd), 32);
  f.put('\x0D');
  std::string records;
  records.reserve(static_cast<std::size_t>(recordLen) * 65536);
  char buf[16];
  for (std::uint32_t r = 1; r <= n; ++r) {
    std::snprintf(buf, sizeof buf, " %7u", r);
    records.append(buf, 8);
    if (records.size() >= static_cast<std::size_t>(recordLen) * 65536 || r == n) {
      f.write(records.data(), static_cast<std::streamsize>(records.size()));
      records.clear();
    }
  }
  f.put('\x1A');
}

BrowseOptions nameAge() {
  BrowseOptions o;
  o.columns = {"NAME", "AGE"};
  return o;
}

TEST(TableBrowser, Layout) {
  HeadlessRuntime h;
  makePeople(h, freshDir("layout"), 3);
  h.keys({key::Enter});
  browseTable(h.rt, 2, 5, 10, 40, nameAge());
  EXPECT_EQ(h.text(2, 5, 36), "NAME         AGE" + std::string(20, ' '));
  EXPECT_EQ(h.text(3, 5, 16), std::string(10, '\xCD') + "\xCD\xD1\xCD" + std::string(3, '\xCD'));
  EXPECT_EQ(h.text(3, 21, 20), std::string(20, '\xCD'));
  EXPECT_EQ(h.text(4, 5, 16), "Alice      \xB3  20");
  EXPECT_EQ(h.text(6, 5, 16), "Carol      \xB3  22");
  EXPECT_EQ(h.text(7, 5, 36), std::string(36, ' '));
  EXPECT_TRUE(h.attrs(4, 5, 36, kEnh));  // the current record's row
  EXPECT_TRUE(h.attrs(5, 5, 36, kStd));
}

TEST(TableBrowser, HeadingsSeparatorsAndMemo) {
  HeadlessRuntime h;
  makePeople(h, freshDir("headings"), 2);
  BrowseOptions o;
  o.columns = {"PEOPLE->NAME", "NOTES", "AGE*2", ""};  // the list ends at the empty text
  o.headings = {"", "Notes;here"};
  o.headingSeparator = "-";
  o.columnSeparator = "|";
  h.keys({key::Esc});
  browseTable(h.rt, 0, 0, 8, 79, o);
  EXPECT_EQ(h.text(0, 0, 24), "PEOPLE     Notes  AGE*2 ");
  EXPECT_EQ(h.text(1, 0, 24), "NAME       here         ");
  EXPECT_EQ(h.text(2, 0, 24), std::string(24, '-'));
  // AGE*2 has the width of a product (10) wider than its heading.
  EXPECT_EQ(h.text(3, 0, 28), "Alice     |<Memo>|        40");
}

TEST(TableBrowser, AColumnWiderThanTheWindowIsShownCut) {
  // It can never be shown whole, so it is not left out beside a narrow
  // first column (the tag browser's mark column before a long field).
  HeadlessRuntime h;
  makePeople(h, freshDir("wide"), 2);
  BrowseOptions o;
  o.columns = {"NAME", "NAME+NAME"};  // 10, then 20 in a window of 16
  h.keys({key::Esc});
  browseTable(h.rt, 0, 0, 6, 15, o);
  EXPECT_EQ(h.text(0, 0, 16), "NAME         NAM");
  EXPECT_EQ(h.text(2, 0, 16), "Alice      \xB3 Ali");
  EXPECT_EQ(h.text(3, 0, 16), "Bob        \xB3 Bob");
}

TEST(TableBrowser, SmallWindowsKeepARowInside) {
  struct SmallCase {
    int bottom;
    std::vector<std::string> rows;  // rows 4 to 7, columns 5 to 9
  };
  const SmallCase cases[] = {
      {6, {"NAME ", "\xCD\xCD\xCD\xCD\xCD", "Alice", "     "}},  // heading, separator, a row
      {5, {"NAME ", "Alice", "     ", "     "}},                 // no room for the separator
      {4, {"Alice", "     ", "     ", "     "}},                 // nor for the heading
  };
  for (const SmallCase& c : cases) {
    HeadlessRuntime h;
    makePeople(h, freshDir("small"), 2);
    BrowseOptions o;
    o.columns = {"NAME"};
    h.keys({key::Down, key::Enter});
    browseTable(h.rt, 4, 5, c.bottom, 14, o);
    for (int r = 0; r < 4; ++r) {
      std::string want = c.rows[static_cast<std::size_t>(r)];
      if (want == "Alice") want = "Bob  ";  // Down scrolled the one row on
      EXPECT_EQ(h.text(4 + r, 5, 5), want) << "bottom " << c.bottom << " row " << 4 + r;
    }
  }
}

TEST(TableBrowser, StartsAtTheCurrentRecordAndAtEofOnTheLast) {
  HeadlessRuntime h;
  makePeople(h, freshDir("start"), 5);
  Table* t = h.rt.areas.table();
  t->goTo(3);
  h.keys({key::Enter});
  browseTable(h.rt, 2, 5, 10, 40, nameAge());
  EXPECT_EQ(h.text(4, 5, 5), "Carol");
  EXPECT_EQ(t->recNo(), 3u);

  t->goBottom();
  t->skip(1);
  ASSERT_TRUE(t->eof());
  h.keys({key::Enter});
  browseTable(h.rt, 2, 5, 10, 40, nameAge());
  EXPECT_EQ(t->recNo(), 5u);
  EXPECT_EQ(h.text(4, 5, 3), "Eve");
}

struct MoveCase {
  const char* name;
  std::vector<int> keys;
  std::uint32_t record;
  std::string topRow;  // name on the first data row afterwards
};

TEST(TableBrowser, MovementKeys) {
  const MoveCase cases[] = {
      {"down", {key::Down, key::Down}, 3, "Alice"},
      {"up stops at the first", {key::Up}, 1, "Alice"},
      {"down past the window scrolls", {key::Down, key::Down, key::Down, key::Down}, 5, "Bob"},
      {"down stops at the last", {key::CtrlPgDn, key::Down}, 10, "Grace"},
      {"pgdn a window", {key::PgDn}, 5, "Eve"},
      {"pgdn then pgup", {key::PgDn, key::PgUp}, 1, "Alice"},
      {"ctrl-pgdn and ctrl-pgup", {key::CtrlPgDn, key::CtrlPgUp}, 1, "Alice"},
      {"pgdn near the end goes to the last", {key::PgDn, key::PgDn, key::PgDn}, 10, "Grace"},
      {"up from the window's top scrolls", {key::CtrlPgDn, key::Up, key::Up, key::Up, key::Up}, 6, "Frank"},
      {"other keys are ignored", {'x', key::F2, key::Down}, 2, "Alice"},
  };
  for (const MoveCase& c : cases) {
    HeadlessRuntime h;
    makePeople(h, freshDir("move"), 10);
    for (int k : c.keys) h.term.feed(k);
    h.term.feed(key::Esc);
    browseTable(h.rt, 2, 5, 7, 40, nameAge());  // four data rows
    EXPECT_EQ(h.rt.areas.table()->recNo(), c.record) << c.name;
    EXPECT_EQ(h.text(4, 5, static_cast<int>(c.topRow.size())), c.topRow) << c.name;
    EXPECT_EQ(h.con().keyboard.lastKey(), key::Esc);
  }
}

// Logs the handler's calls and answers from a script (1 when it runs out);
// feeds the next key on each call so that idle calls can happen.
struct Udf {
  HeadlessRuntime& h;
  std::vector<int> answers;
  std::vector<int> drip;
  std::vector<std::tuple<int, int, int, std::uint32_t>> calls;  // mode, column, last key, record
  BrowseHandler handler() {
    return [this](int mode, int col) {
      calls.emplace_back(mode, col, h.con().keyboard.lastKey(), h.rt.areas.table()->recNo());
      if (!drip.empty()) {
        h.term.feed(drip.front());
        drip.erase(drip.begin());
      }
      if (answers.empty()) return 1;
      int a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
  }
};

TEST(TableBrowser, HandlerProtocol) {
  HeadlessRuntime h;
  makePeople(h, freshDir("handler"), 3);
  Udf u{h, {}, {key::Up, key::Down, key::Right, key::CtrlPgDn, key::Down, ' ', key::Esc}, {}};
  u.answers = {1, 1, 1, 1, 1, 1, 1, 0};  // the Esc (mode 4) answers 0
  BrowseOptions o = nameAge();
  o.handler = u.handler();
  browseTable(h.rt, 2, 5, 10, 40, o);
  using C = std::tuple<int, int, int, std::uint32_t>;
  EXPECT_EQ(u.calls, (std::vector<C>{
                         {0, 1, 0, 1},        // idle after the first draw
                         {1, 1, key::Up, 1},  // Up on the first record
                         {0, 1, key::Down, 2},
                         {0, 2, key::Right, 2},  // the column index is 1-based
                         {0, 2, key::CtrlPgDn, 3},
                         {2, 2, key::Down, 3},  // Down on the last record
                         {4, 2, ' ', 3},        // a key the browser leaves alone
                         {4, 2, key::Esc, 3},   // no idle call: Esc was waiting
                     }));
}

TEST(TableBrowser, HandlerStopsAndEmptyTable) {
  HeadlessRuntime h;
  makePeople(h, freshDir("stop"), 3);
  Udf u{h, {1, 0}, {key::Enter}, {}};
  BrowseOptions o = nameAge();
  o.handler = u.handler();
  browseTable(h.rt, 2, 5, 10, 40, o);
  ASSERT_EQ(u.calls.size(), 2u);
  EXPECT_EQ(std::get<0>(u.calls[1]), 4);
  EXPECT_EQ(std::get<2>(u.calls[1]), key::Enter);  // read with LASTKEY

  HeadlessRuntime e;
  makePeople(e, freshDir("empty"), 0);
  Udf v{e, {0}, {}, {}};
  BrowseOptions p = nameAge();
  p.handler = v.handler();
  browseTable(e.rt, 2, 5, 10, 40, p);
  ASSERT_EQ(v.calls.size(), 1u);
  EXPECT_EQ(std::get<0>(v.calls[0]), 3);
}

TEST(TableBrowser, RowsRedrawAfterTheHandler) {
  HeadlessRuntime h;
  makePeople(h, freshDir("redraw"), 3);
  h.rt.vars.assign("MARK", Value::chr(" "));
  BrowseOptions o;
  o.columns = {"m->mark", "NAME"};
  o.handler = [&](int mode, int) {
    if (mode == 4 && h.con().keyboard.lastKey() == ' ') {
      h.rt.vars.assign("MARK", Value::chr("\xFB"));
      return 2;
    }
    return mode == 4 ? 0 : 1;
  };
  h.keys({' ', key::Esc});
  browseTable(h.rt, 2, 5, 10, 40, o);
  EXPECT_EQ(h.text(5, 5, 1), "\xFB");  // below the two heading lines "m" and "mark"
}

TEST(TableBrowser, MillionRecordsScrollAtOnce) {
  HeadlessRuntime h;
  fs::path dir = freshDir("million");
  std::string path = (dir / "MILLION.DBF").string();
  writeCounting(path, 1000000);
  h.rt.areas.use(path);
  h.rt.areas.table()->goTop();
  BrowseOptions o;
  o.columns = {"NUM"};
  h.keys({key::CtrlPgDn, key::Up, key::PgUp, key::Esc});
  browseTable(h.rt, 2, 5, 12, 40, o);  // nine data rows
  EXPECT_EQ(h.rt.areas.table()->recNo(), 999990u);
  h.keys({key::CtrlPgUp, key::PgDn, key::Down, key::Esc});
  browseTable(h.rt, 2, 5, 12, 40, o);
  EXPECT_EQ(h.rt.areas.table()->recNo(), 11u);
  fs::remove_all(dir);
}

TEST(TableBrowser, NoTableShowsNothing) {
  HeadlessRuntime h;
  h.keys({key::Enter});
  browseTable(h.rt, 2, 5, 10, 40, nameAge());
  EXPECT_EQ(h.term.pending(), 1u);
  EXPECT_EQ(h.text(2, 5, 10), std::string(10, ' '));
}

}  // namespace
}  // namespace qd
