// Work areas: opening by any-case name with or without extension, aliases,
// selection, first free area, close, LOCATE/CONTINUE/COUNT, and the user's
// table opened read-only.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/table/work_areas.h"
#include "support/scratch_dir.h"
#include "table_test_util.h"

namespace qd {
namespace {

using namespace qd::test;

class Areas : public ::testing::Test {
 protected:
  void SetUp() override {
    Table::create(dir_ / "SALES.DBF", {{"NAME", 'C', 8, 0, 0}, {"STATE", 'C', 2, 0, 0}});
    addRawRecords(dir_ / "SALES.DBF", {"Ann     MA", "Bob     NY", "Cid     MA", "Dee     CA", "Eve     MA"});
    patchBytes(dir_ / "SALES.DBF", 32 + 64 + 2 + 2 * 11, "*");  // Cid is deleted, still visited
    Table::create(dir_ / "form.dbf", {{"DESCRIPT", 'C', 50, 0, 0}, {"MEMO_ORIG", 'M', 10, 0, 0}});
  }
  bool stateIs(const char* s) { return w_.table()->value(1).str() == s; }

  ScratchDir dir_;
  WorkAreas w_;
};

TEST_F(Areas, UseFindsTheFileAndNamesTheAlias) {
  EXPECT_EQ(w_.current(), 1);
  EXPECT_EQ(w_.firstFree(), 1);
  w_.use(dir_ / "sales");  // no extension, other case
  ASSERT_NE(w_.table(), nullptr);
  EXPECT_EQ(w_.alias(), "SALES");
  EXPECT_EQ(w_.table()->path(), dir_ / "SALES.DBF");
  EXPECT_TRUE(w_.table()->readOnly());
  EXPECT_EQ(w_.table()->recCount(), 5u);
  EXPECT_EQ(w_.table()->recNo(), 1u);  // positioned on the first record

  EXPECT_EQ(w_.firstFree(), 2);
  w_.select(w_.firstFree());
  w_.use(dir_ / "FORM.DBF", "", OpenMode::ReadWrite);
  EXPECT_EQ(w_.alias(), "FORM");
  EXPECT_FALSE(w_.table()->readOnly());
  EXPECT_EQ(w_.table()->fieldIndex("memo_orig"), 1);
  EXPECT_EQ(w_.table()->fieldIndex("DESCRIPTXYZ"), -1);
  EXPECT_EQ(w_.firstFree(), 3);

  EXPECT_EQ(w_.areaOf("sales"), 1);
  EXPECT_EQ(w_.areaOf("Form"), 2);
  EXPECT_EQ(w_.areaOf("NONE"), 0);
  EXPECT_TRUE(w_.selectAlias("sales"));
  EXPECT_EQ(w_.current(), 1);
  EXPECT_FALSE(w_.selectAlias("NONE"));
  EXPECT_EQ(w_.current(), 1);
  EXPECT_EQ(w_.alias(2), "FORM");

  w_.close(2);
  EXPECT_EQ(w_.table(2), nullptr);
  EXPECT_EQ(w_.alias(2), "");
  EXPECT_EQ(w_.firstFree(), 2);
  EXPECT_EQ(w_.current(), 1);
  w_.closeAll();
  EXPECT_EQ(w_.table(1), nullptr);
  EXPECT_EQ(w_.indexOrder(), 0);
}

TEST_F(Areas, FieldNamesAreReadToElevenBytesAndFoundByTheTenAnExpressionKeeps) {
  // Two names filling all 11 bytes of their descriptors, alike in the first
  // 10; then E-MAIL, a name no expression could write.
  Table::create(dir_ / "ODD.DBF",
                {{"KLMNOPQRSA", 'C', 3, 0, 0}, {"KLMNOPQRSB", 'C', 3, 0, 0}, {"E_MAIL", 'C', 3, 0, 0}});
  patchBytes(dir_ / "ODD.DBF", 32 + 9, "TU");
  patchBytes(dir_ / "ODD.DBF", 64 + 9, "TV");
  patchBytes(dir_ / "ODD.DBF", 96 + 1, "-");
  w_.use(dir_ / "ODD.DBF");
  const Table& t = *w_.table();
  EXPECT_EQ(t.fields()[0].name, "KLMNOPQRSTU");
  EXPECT_EQ(t.fields()[1].name, "KLMNOPQRSTV");
  const std::pair<const char*, int> lookups[] = {
      {"KLMNOPQRSTU", 0}, {"klmnopqrstv", 1},
      {"E-MAIL", 2},      {"KLMNOPQRST", 0},  // the 10 characters an expression keeps: the first of the two
      {"KLMNOPQRSTX", 0},                     // an 11th character of its own counts no more than in an expression
      {"KLMNOPQRS", -1},  {"E", -1},
  };
  for (const auto& [name, index] : lookups) EXPECT_EQ(t.fieldIndex(name), index) << name;
}

TEST_F(Areas, AliasesSelectionAndOpenErrors) {
  w_.use(dir_ / "SALES.DBF", "data");
  EXPECT_EQ(w_.alias(), "DATA");
  w_.select(2);
  EXPECT_THROW(w_.use(dir_ / "form", "Data"), DatabaseError);  // alias already in use
  EXPECT_EQ(w_.table(2), nullptr);
  try {
    w_.use(dir_ / "MISSING");
    FAIL();
  } catch (const OpenError& e) {
    EXPECT_EQ(e.osError(), ENOENT);
    EXPECT_EQ(e.detail(), dir_ / "MISSING.DBF");
  }
  EXPECT_THROW(w_.select(251), DatabaseError);
  EXPECT_THROW(w_.select(-1), DatabaseError);
  w_.select(0);  // SELECT 0: the first free area
  EXPECT_EQ(w_.current(), 2);
  w_.select(250);
  w_.use(dir_ / "form.dbf");
  EXPECT_EQ(w_.alias(250), "FORM");
  // Reopening an area closes what was open there first.
  w_.use(dir_ / "SALES", "OTHER");
  EXPECT_EQ(w_.areaOf("FORM"), 0);
  EXPECT_EQ(w_.areaOf("OTHER"), 250);
}

TEST_F(Areas, LocateContinueAndCount) {
  w_.use(dir_ / "SALES");
  EXPECT_TRUE(w_.locate([&] { return stateIs("MA"); }));
  EXPECT_TRUE(w_.found());
  EXPECT_EQ(w_.table()->recNo(), 1u);
  EXPECT_TRUE(w_.continueLocate());
  EXPECT_EQ(w_.table()->recNo(), 3u);  // deleted, but the program never filters
  EXPECT_TRUE(w_.table()->deleted());
  EXPECT_TRUE(w_.continueLocate());
  EXPECT_EQ(w_.table()->recNo(), 5u);
  EXPECT_FALSE(w_.continueLocate());
  EXPECT_FALSE(w_.found());
  EXPECT_TRUE(w_.table()->eof());
  EXPECT_FALSE(w_.continueLocate());

  EXPECT_FALSE(w_.locate([&] { return stateIs("TX"); }));
  EXPECT_TRUE(w_.table()->eof());
  EXPECT_EQ(w_.table()->recNo(), 6u);

  EXPECT_EQ(w_.count([&] { return stateIs("MA"); }), 3u);
  EXPECT_EQ(w_.count([] { return true; }), 5u);
  EXPECT_TRUE(w_.table()->eof());

  // Each area keeps its own condition.
  w_.select(2);
  EXPECT_FALSE(w_.continueLocate());  // nothing open, no condition
  EXPECT_EQ(w_.count([] { return true; }), 0u);
}

// The access mode of the descriptor open on `path` in this process.
int openModeOf(const std::string& path) {
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec) != path) continue;
    std::ifstream info("/proc/self/fdinfo/" + e.path().filename().string());
    std::string key, value;
    while (info >> key >> value)
      if (key == "flags:") return static_cast<int>(std::stol(value, nullptr, 8)) & O_ACCMODE;
  }
  return -1;
}

TEST_F(Areas, TheUsersTableIsOpenedReadOnlyAndNeverWritten) {
  const std::string path = std::filesystem::canonical(dir_ / "SALES.DBF");
  const std::string before = fileBytes(path);
  w_.use(path);
  EXPECT_EQ(openModeOf(path), O_RDONLY);
  Table& t = *w_.table();
  EXPECT_THROW(t.appendBlank(), DatabaseError);
  EXPECT_THROW(t.replace(0, Value::chr("x")), DatabaseError);
  w_.close();
  EXPECT_EQ(fileBytes(path), before);

  w_.use(path, "", OpenMode::ReadWrite);
  EXPECT_EQ(openModeOf(path), O_RDWR);
}

}  // namespace
}  // namespace qd
