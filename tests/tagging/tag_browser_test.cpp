// The tag browser: tagging and untagging records with Space, the newest-first
// tag array, its limit, the indicator and the check-mark column.
#include <gtest/gtest.h>

#include <optional>

#include "support/data_table_guard.h"
#include "support/odd_field_names.h"
#include "support/screen_script.h"
#include "tagging/tag_browser.h"

namespace qd::test {
namespace {

using qd::key::Down;
using qd::key::Enter;
using qd::key::Esc;
using qd::key::Space;
using qd::key::Up;

class TagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= 102; ++i) rows.push_back({Value::integer(i), Value::chr("row " + std::to_string(i))});
    createTable("NUMS.DBF", {numField("NUM", 5, 0), charField("LABEL", 10)}, rows);
    run.rt.areas.select(1);
    run.rt.areas.use("NUMS.DBF");
    dataTable_.emplace("NUMS.DBF");
  }
  // Tagging only reads the data table.
  void TearDown() override { EXPECT_TRUE(dataTable_->unchanged()); }

  // Runs TAGIT over the keys with a fresh array of `slots` slots.
  std::vector<long> tagWith(const std::vector<int>& keys, std::size_t slots = 100) {
    tag = Value::array(slots);
    feedAll(run.term, keys);
    EXPECT_TRUE(tagit(run.rt, tag));
    EXPECT_EQ(run.term.pending(), 0u) << "keys left over";
    return filled();
  }
  std::vector<long> filled() const {
    std::vector<long> out;
    for (const Value& v : *tag.arr()) {
      if (v.isUndef()) break;
      out.push_back(static_cast<long>(v.num()));
    }
    return out;
  }
  // Check marks below the heading and its separator (rows 9-19).
  static int marks(const ScreenBuffer& s) {
    int n = 0;
    for (int r = 9; r <= 19; ++r)
      for (int c = 6; c <= 74; ++c) n += s.ch(r, c) == 0xFB;
    return n;
  }
  static std::vector<int> times(int k, int n) { return std::vector<int>(static_cast<std::size_t>(n), k); }
  static std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  HeadlessRun run;
  Value tag;
  std::optional<DataTableGuard> dataTable_;
};

TEST_F(TagTest, NewestFirstAndUntagCloses) {
  // Records 5, 9, 2 tagged in that order; then 9 untagged.
  EXPECT_EQ(tagWith(join({times(Down, 4), {Space}, times(Down, 4), {Space}, times(Up, 7), {Space}, {Esc}})),
            (std::vector<long>{2, 9, 5}));
  EXPECT_TRUE(tag.arr()->back().isUndef());
  run.rt.areas.table()->goTop();
  EXPECT_EQ(
      tagWith(join(
          {times(Down, 4), {Space}, times(Down, 4), {Space}, times(Up, 7), {Space}, times(Down, 7), {Space}, {Esc}})),
      (std::vector<long>{2, 5}));
}

TEST_F(TagTest, SpaceTwiceLeavesNothingAndEnterDoesNothing) {
  EXPECT_TRUE(tagWith({Down, Space, Space, Enter, Enter, Esc}).empty());
}

TEST_F(TagTest, IndicatorAndCheckMarkFollowTheHighlight) {
  const std::vector<int> keys = {Down, Space, Up, Down, Esc};
  tagWith(keys);
  const auto& screens = run.term.screens();
  ASSERT_EQ(screens.size(), keys.size());
  // Before any tag the line at row 6 is whole.
  EXPECT_EQ(RecordingTerminal::cells(screens[0], 6, 50, 6), std::string(6, '\xC4'));
  // After Space on record 2.
  EXPECT_EQ(RecordingTerminal::cells(screens[2], 6, 50, 6), "TAGGED");
  // The check mark (character 251) in the mark column of the data rows.
  EXPECT_EQ(marks(screens[0]), 0);
  EXPECT_EQ(marks(screens[2]), 1);
  // On record 1 (untagged) the line again, and back on record 2 "TAGGED".
  EXPECT_EQ(RecordingTerminal::cells(screens[3], 6, 50, 6), std::string(6, '\xC4'));
  EXPECT_EQ(RecordingTerminal::cells(screens[4], 6, 50, 6), "TAGGED");
  const std::string help = "\x18 \x19 \x1A \x1B     SPACE to tag     ESCAPE to quit";
  EXPECT_EQ(RecordingTerminal::cells(screens[0], 5, 10, static_cast<int>(help.size())), help);
}

TEST_F(TagTest, HundredTagsIsTheLimitAndUntaggingMakesRoom) {
  std::vector<int> keys;
  for (int i = 0; i < 100; ++i) keys.insert(keys.end(), {Space, Down});
  // On record 101: refused with the message (its key), then untag 100 and tag 101.
  keys.insert(keys.end(), {Space, Enter, Up, Space, Down, Space, Esc});
  const std::vector<long> tags = tagWith(keys);
  EXPECT_TRUE(run.term.sawText("Maximum records tagged"));
  ASSERT_EQ(tags.size(), 100u);
  EXPECT_EQ(tags.front(), 101);
  EXPECT_EQ(tags[1], 99);
  EXPECT_EQ(tags.back(), 1);
}

TEST_F(TagTest, RestoresTheScreenAndLeavesTheRecordWhereTheBrowseWas) {
  run.rt.screen.say(0, 0, "Main menu");
  const std::string before = run.rt.screen.buffer().save(0, 0, 24, 79);
  tagWith({Down, Down, Esc});
  EXPECT_EQ(run.rt.screen.buffer().save(0, 0, 24, 79), before);
  EXPECT_EQ(run.rt.areas.table()->recNo(), 3u);
}

TEST_F(TagTest, NotAnArrayReturnsFalseAndShowsNothing) {
  Value notArray = Value::chr("TAG");
  const std::string before = run.rt.screen.buffer().save(0, 0, 24, 79);
  EXPECT_FALSE(tagit(run.rt, notArray));
  EXPECT_EQ(run.rt.screen.buffer().save(0, 0, 24, 79), before);
}

TEST_F(TagTest, OutsideTagitNoRecordIsTagged) {
  tagWith({Space, Esc});
  ASSERT_EQ(filled(), (std::vector<long>{1}));
  EXPECT_FALSE(run.rt.expr.eval("IS_IT_TAG(1)").logic());
  // The print run's own test reads the array directly.
  run.rt.vars.declarePublic("TAG") = tag;
  run.rt.areas.table()->goTo(1);
  EXPECT_TRUE(run.rt.expr.eval("(ascan(m->tag,recno())>0)").logic());
}

TEST_F(TagTest, CallerColumnsAndHeadingsAreUsedAndNotChanged) {
  Value cols = Value::array(3);
  *cols.at(1) = Value::chr("LABEL");
  Value heads = Value::array(3);
  *heads.at(1) = Value::chr("The label");
  tag = Value::array(100);
  run.term.feed({Space, Esc});
  EXPECT_TRUE(tagit(run.rt, tag, &cols, &heads));
  EXPECT_TRUE(run.term.sawText("The label"));
  EXPECT_TRUE(run.term.sawText("row 1"));
  EXPECT_FALSE(run.term.sawText("NUM"));
  EXPECT_EQ(cols.size(), 3u);
  EXPECT_TRUE(cols.at(2)->isUndef());
}

TEST_F(TagTest, PgDnNearTheEndShowsAWholePage) {
  // 12 records in 11 rows: PgDn from the top row, and from another row,
  // both end with records 2-12 on the page and the last one highlighted.
  std::vector<std::vector<Value>> rows;
  for (int i = 1; i <= 12; ++i) rows.push_back({Value::integer(i), Value::chr("row " + std::to_string(i))});
  createTable("SHORT.DBF", {numField("NUM", 5, 0), charField("LABEL", 10)}, rows);
  for (const std::vector<int>& keys :
       {std::vector<int>{qd::key::PgDn, Esc}, std::vector<int>{Down, qd::key::PgDn, Esc}}) {
    SCOPED_TRACE(keys.size());
    run.rt.areas.use("SHORT.DBF");
    tagWith(keys);
    const ScreenBuffer& page = run.term.screens().back();
    for (int r = 9; r <= 19; ++r) {
      const std::string label = "row " + std::to_string(r - 7);
      EXPECT_TRUE(RecordingTerminal::cells(page, r, 6, 69).find(label + " ") != std::string::npos) << r;
    }
    EXPECT_EQ(run.rt.areas.table()->recNo(), 12u);
  }
}

TEST_F(TagTest, FieldsWhoseNamesNoExpressionCanWriteAreShown) {
  writeOddNamesTable("ODD.DBF");
  run.rt.areas.use("ODD.DBF");
  // The table's own fields, and the same names passed as the column list
  // (as the main menu passes its field list).
  Value names = Value::array(4);
  const char* fieldNames[] = {"NAME", "KLMNOPQRSTU", "E-MAIL", "N\x90M"};
  for (std::size_t i = 0; i < 4; ++i) *names.at(i + 1) = Value::chr(fieldNames[i]);
  for (const Value* columns : {static_cast<const Value*>(nullptr), static_cast<const Value*>(&names)}) {
    tag = Value::array(100);
    run.term.feed({Space, Esc});
    EXPECT_TRUE(tagit(run.rt, tag, columns));
    const ScreenBuffer& s = run.term.screens().back();
    for (const char* shown : {"KLMNOPQRSTU", "E-MAIL", "N\x90M", "ELEVEN", "anna@x.org", "EVA"})
      EXPECT_TRUE(RecordingTerminal::screenHas(s, shown)) << shown;
    EXPECT_EQ(filled(), std::vector<long>{1});
  }
}

// A table wider than the window: moving right, and Ctrl-Right, scroll the
// fields, and the mark column stays at the left beside whatever is shown.
TEST_F(TagTest, TheMarkColumnStaysInViewWhileTheFieldsScrollRight) {
  std::vector<FieldInfo> fields;
  std::vector<Value> row;
  for (int i = 1; i <= 6; ++i) {
    fields.push_back(charField("FIELD" + std::to_string(i), 20));
    row.push_back(Value::chr("value " + std::to_string(i)));
  }
  createTable("WIDE.DBF", fields, {row, row});
  for (const int scroll : {qd::key::Right, qd::key::CtrlRight}) {
    SCOPED_TRACE(scroll);
    run.rt.areas.use("WIDE.DBF");
    tagWith(join({{Space}, times(scroll, 6), {Esc}}));
    const ScreenBuffer& s = run.term.screens().back();
    EXPECT_TRUE(RecordingTerminal::screenHas(s, "value 6")) << "scrolled to the last field";
    EXPECT_FALSE(RecordingTerminal::screenHas(s, "value 1"));
    EXPECT_EQ(RecordingTerminal::cells(s, 7, 6, 5), "\xFB   F") << "the mark's heading, then a field's";
    EXPECT_EQ(RecordingTerminal::cells(s, 9, 6, 3), "\xFB \xB3") << "record 1 still shows its mark";
    EXPECT_EQ(RecordingTerminal::cells(s, 10, 6, 3), "  \xB3");
  }
}

TEST(TagArray, InsertAndRemoveKeepFilledSlotsFirst) {
  ArrayData tags(3);
  insertTag(tags, 5);
  insertTag(tags, 9);
  EXPECT_TRUE(isTagged(tags, 5));
  EXPECT_FALSE(isTagged(tags, 0));
  EXPECT_TRUE(removeTag(tags, 9));
  EXPECT_FALSE(removeTag(tags, 9));
  EXPECT_EQ(tags[0].num(), 5);
  EXPECT_TRUE(tags[1].isUndef());
}

}  // namespace
}  // namespace qd::test
