// Moving through a table: top, bottom, go to, skip in both directions across
// the read windows, bof/eof/recno at the ends, deleted records, and a table
// that changes size under an open one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/core/errors.h"
#include "platform/table/work_areas.h"
#include "support/scratch_dir.h"
#include "table_test_util.h"

namespace qd {
namespace {

using namespace qd::test;

// Records of 101 bytes: several 64 KB windows for a few thousand records.
constexpr std::uint32_t kRecords = 3000;

// Gives 100 characters: the number right-aligned in 6, then 94 dots for PAD. The flag byte makes
// it the 101 of a record. A number of more than 6 digits would wrap the unsigned width, so
// kRecords has to stay below a million.
std::string numbered(std::uint32_t i) {
  std::string s = std::to_string(i);
  return std::string(6 - s.size(), ' ') + s + std::string(94, '.');
}

// Each record holds its own number in field N, so a test can compare the bytes read with the
// position the table claims.
class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "BIG.DBF";
    Table::create(path_, {{"N", 'N', 6, 0, 0}, {"PAD", 'C', 94, 0, 0}});
    std::vector<std::string> recs;
    for (std::uint32_t i = 1; i <= kRecords; ++i) recs.push_back(numbered(i));
    addRawRecords(path_, recs);
    // A few deleted records: visited like any other.
    for (std::uint32_t r : {1u, 700u, kRecords}) patchBytes(path_, 32 + 64 + 2 + (r - 1) * 101, "*");
    t_ = Table::open(path_, OpenMode::ReadOnly);
  }
  std::uint32_t n() const { return static_cast<std::uint32_t>(t_->value(0).num()); }

  // Declared before t_ so that it is destroyed after it: the table goes first, then the directory
  // it lives in.
  ScratchDir dir_;
  std::string path_;
  std::unique_ptr<Table> t_;
};

TEST_F(Navigation, ForwardVisitsEveryRecordOnceThenEof) {
  std::uint32_t expect = 1, deleted = 0;
  for (t_->goTop(); !t_->eof(); t_->skip()) {
    ASSERT_EQ(t_->recNo(), expect);
    ASSERT_EQ(n(), expect);
    deleted += t_->deleted();
    ++expect;
  }
  EXPECT_EQ(expect, kRecords + 1);
  EXPECT_EQ(deleted, 3u);
  EXPECT_EQ(t_->recNo(), kRecords + 1);
  EXPECT_FALSE(t_->bof());
  // Record 3000 is marked deleted, but the mark does not carry over to the end of file.
  EXPECT_FALSE(t_->deleted());
  t_->skip();  // stays at eof
  EXPECT_TRUE(t_->eof());
  EXPECT_EQ(t_->recNo(), kRecords + 1);
  EXPECT_EQ(t_->value(0).num(), 0.0);  // the blank record
  EXPECT_EQ(t_->raw(1), std::string(94, ' '));
}

TEST_F(Navigation, BackwardFromEofVisitsEveryRecordThenBof) {
  t_->goTo(kRecords + 1);
  ASSERT_TRUE(t_->eof());
  std::uint32_t expect = kRecords;
  // The skip from record 1 sets bof without moving, so the loop ends after expect has counted down
  // to 0.
  for (t_->skip(-1); !t_->bof(); t_->skip(-1)) {
    ASSERT_EQ(n(), expect);
    --expect;
  }
  EXPECT_EQ(expect, 0u);
  EXPECT_EQ(t_->recNo(), 1u);  // bof leaves the pointer on record 1
  EXPECT_EQ(n(), 1u);
  EXPECT_FALSE(t_->eof());
}

TEST_F(Navigation, JumpsAndEnds) {
  // The steps form one walk, each starting where the last one ended, so their order matters. A
  // goTo of 0 means skip instead, hence 99999 stands for a real goto 0. The last step goes from
  // 3001 back 3000 and lands exactly on record 1, so bof stays false; skip -500 from 200
  // overshoots and sets it.
  struct Step {
    const char* what;
    long skip;
    std::uint32_t goTo;
    std::uint32_t recNo;
    bool eof, bof;
  } steps[] = {
      {"goto 1500", 0, 1500, 1500, false, false},        {"skip 700", 700, 0, 2200, false, false},
      {"skip -2000", -2000, 0, 200, false, false},       {"skip -500", -500, 0, 1, false, true},
      {"skip 5000", 5000, 0, kRecords + 1, true, false}, {"skip -1", -1, 0, kRecords, false, false},
      {"goto 0", 0, 99999, kRecords + 1, true, false},   {"skip -3000", -3000, 0, 1, false, false},
  };
  for (const auto& s : steps) {
    if (s.goTo == 99999) t_->goTo(0);
    else if (s.goTo) t_->goTo(s.goTo);
    else t_->skip(s.skip);
    EXPECT_EQ(t_->recNo(), s.recNo) << s.what;
    EXPECT_EQ(t_->eof(), s.eof) << s.what;
    EXPECT_EQ(t_->bof(), s.bof) << s.what;
    // At eof the blank record reads as 0, not as its number.
    if (!s.eof) {
      EXPECT_EQ(n(), s.recNo) << s.what;
    }
  }
  t_->goBottom();
  EXPECT_EQ(n(), kRecords);
  EXPECT_TRUE(t_->deleted());
  t_->goTo(kRecords + 1);
  EXPECT_TRUE(t_->eof());
  t_->goTop();
  EXPECT_EQ(n(), 1u);
  EXPECT_TRUE(t_->deleted());
}

TEST_F(Navigation, ARecordCutOffAfterOpeningIsAnErrorNotGarbage) {
  // Leaves 2000 whole records and 50 bytes of the next, under a table that was opened with 3000.
  std::filesystem::resize_file(path_, 32 + 64 + 2 + 2000 * 101 + 50);
  t_->goTo(1999);  // still whole (and may be in the window held)
  EXPECT_EQ(n(), 1999u);
  try {
    t_->goTo(2900);
    FAIL() << "read past the end of the file";
  } catch (const DatabaseError& e) {
    EXPECT_NE(e.description().find(path_), std::string::npos) << e.description();
  }
}

TEST(EmptyTable, IsAtBothEndsAtOnce) {
  ScratchDir d;
  Table::create(d / "E.DBF", {{"A", 'C', 3, 0, 0}});
  auto t = Table::open(d / "E.DBF", OpenMode::ReadOnly);
  EXPECT_EQ(t->recCount(), 0u);
  for (int step = 0; step < 4; ++step) {
    if (step == 1) t->skip();
    if (step == 2) t->skip(-1);
    if (step == 3) t->goBottom();
    // With no records, record 1 is also count + 1, the eof position, and none of the moves leaves
    // it.
    EXPECT_EQ(t->recNo(), 1u) << step;
    EXPECT_TRUE(t->eof()) << step;
    EXPECT_TRUE(t->bof()) << step;
  }
  EXPECT_EQ(t->value(0).str(), "   ");
}

}  // namespace
}  // namespace qd
