// Damaged files opened through the real program (runQuilldoc, headless):
// each case of the generated corpus gives a clear message naming the file,
// no crash, and leaves every file of the directory as it was. The program's
// roads that read the damaged part are taken: start-up for the data table
// and the form library, selecting and editing a form for the form memos, a
// print run over the data table's memos (which merge as nothing), the
// colour scheme file that the program's own colours make it never read.
#include <filesystem>

#include "hardening_fixture.h"
#include "support/case_table.h"
#include "support/damaged_tables.h"
#include "toolkit/windows.h"

namespace qd::hardening {
namespace {

using key::Down;
using key::Enter;
using key::F10;
namespace damaged = test::damaged;

const damaged::Case& caseNamed(const std::string& name) {
  static const std::vector<damaged::Case> all = damaged::cases();
  for (const auto& c : all)
    if (c.name == name) return c;
  throw std::runtime_error("no damaged case " + name);
}

class DamagedFile : public HeadlessProgram, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    caseNamed(GetParam()).make(dir.path());
    before = DirSnapshot::of(dir.path());
  }
  void expectNothingWritten() {
    EXPECT_EQ(DirSnapshot::of(dir.path()).differenceFrom(before), "") << "a damaged file run wrote";
  }
  // The run ended under the error policy with a message naming the file.
  void expectEndedNaming(const Outcome& o, const std::string& file) {
    RecordProperty("message", o.farewell);
    EXPECT_FALSE(o.scriptUsedUp) << "the program went on waiting for keys";
    EXPECT_NE(o.code, 0);
    EXPECT_NE(o.farewell.find(file), std::string::npos) << o.farewell;
    // In words: no routine or source line of the program's code, no temporary name.
    EXPECT_EQ(o.farewell.find("Proc "), std::string::npos) << o.farewell;
    EXPECT_EQ(o.farewell.find(".~"), std::string::npos) << o.farewell;
    const std::string row0 = test::RecordingTerminal::cells(term.shown(), 0, 0, kCols);
    EXPECT_TRUE(row0.find(file) != std::string::npos || term.sawText(file)) << row0;
  }
  DirSnapshot before;
};

// Damage found when the table is opened at start-up: the message, the end.
class DamagedAtStartUp : public DamagedFile {};

TEST_P(DamagedAtStartUp, EndsWithAMessageNamingTheFile) {
  const auto& c = caseNamed(GetParam());
  keys({'N'});  // an open error asks "Retry? (Y/N)"
  const Outcome o = run({"CUSTOMER"});
  expectEndedNaming(o, c.damagedFile);
  expectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(Corpus, DamagedAtStartUp,
                         ::testing::Values("TruncatedHeader", "HeaderCutInsideTheFieldDescriptors",
                                           "HeaderLengthShorterThanTheFields", "HeaderLengthPastTheEndOfTheFile",
                                           "RecordLengthNotTheSumOfTheWidths", "FieldWidthZero", "MissingMemoFile",
                                           "FoxProTableWithoutItsMemoFile", "FoxProMemoFileOfTheWrongKind",
                                           "EncryptedTable", "DBase7Table", "VisualFoxProFieldTypeNotRead",
                                           "FormLibraryTruncatedHeader", "FormLibraryMissingMemoFile"),
                         test::CaseName());

// A data table holding fewer records than its header counts: the program
// says so once, goes on with the records there, and writes nothing.
class ShortDataTable : public DamagedFile {};

TEST_P(ShortDataTable, OpensTheWholeRecordsAfterOneMessage) {
  keys({' ', 'Q', ' '});
  const Outcome o = run({"CUSTOMER"});
  EXPECT_EQ(o.code, 0) << o.farewell;
  EXPECT_TRUE(term.sawText("CUSTOMER.DBF: the header counts ")) << "no message";
  EXPECT_TRUE(term.sawText("only those are read"));
  const DirSnapshot after = DirSnapshot::of(dir.path());
  for (const char* f : {"CUSTOMER.DBF", "CUSTOMER.DBT"})
    EXPECT_EQ(after.files.at(f).bytes, before.files.at(f).bytes) << f;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ShortDataTable, ::testing::Values("TruncatedRecord", "RecordCountLargerThanTheFile"),
                         test::CaseName());

// A missing memo file is an open error: "Retry? (Y/N)"; Y tries again (and
// fails again, the file still missing), N ends.
class MissingMemoFile : public DamagedFile {};

TEST_P(MissingMemoFile, OpenErrorOffersRetry) {
  keys({'Y', 'N'});
  const Outcome o = run({"CUSTOMER"});
  expectEndedNaming(o, caseNamed(GetParam()).damagedFile);
  EXPECT_TRUE(term.sawText("Retry? (Y/N)"));
  EXPECT_EQ(term.keysTaken(), 2u) << "asked again after Y";
  expectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(Corpus, MissingMemoFile, ::testing::Values("MissingMemoFile", "FormLibraryMissingMemoFile"),
                         test::CaseName());

// Damage in a form's memo: found when the form is selected and edited.
class DamagedFormMemo : public DamagedFile {};

TEST_P(DamagedFormMemo, EditingTheFormEndsWithAMessageNamingTheMemoFile) {
  const auto& c = caseNamed(GetParam());
  keys({'S', Down, Enter, 'E', F10, 'Q', ' '});  // the second form, damaged
  const Outcome o = run({"CUSTOMER"});
  expectEndedNaming(o, c.damagedFile);
  expectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(Corpus, DamagedFormMemo,
                         ::testing::Values("FormMemoPointerPastTheEnd", "FormMemoWithoutEndMark"), test::CaseName());

// Damage in the data table's memos: a memo that cannot be read merges as
// nothing, so a print run over every record goes through, and nothing of the
// table is written.
class DamagedDataMemo : public DamagedFile {};

TEST_P(DamagedDataMemo, APrintRunOverTheMemosGoesThrough) {
  keys({'C'});
  typeText("memo letter");
  keys({Enter, Enter, Enter});
  typeText(
      "\xAE"
      "NAME\xAF\xAE"
      "NOTES\xAF");
  keys({F10, 'O', 'P'});
  typeText("3");
  keys({Enter});
  typeText("out");
  keys({Enter, 'Q', ' '});
  const Outcome o = run({"CUSTOMER"});
  EXPECT_FALSE(o.scriptUsedUp);
  EXPECT_EQ(o.code, 0) << o.farewell;
  // The line is the two placeholders and 67 blanks, the placeholders
  // replaced: an intact memo by its text (the line wrapped afresh, so 80
  // wide), the damaged one by nothing.
  const std::uint32_t damagedRecord = std::string_view(GetParam()) == "DataMemoWithoutEndMark" ? 3 : 2;
  std::string expected;
  std::uint32_t record = 0;
  for (const char* name : {"ANNA ADAMS", "BOB BAKER", "CARL CLARK"}) {
    std::string text = std::string(name) + std::string(67, ' ');
    if (++record != damagedRecord) {
      text = name + std::string("note ") + std::to_string(record);
      text.resize(80, ' ');
    }
    expected += "\r\n" + text + "\r\n\r\n\r\n\r\n\r\n";
  }
  EXPECT_EQ(damaged::readBytes(dir.path() + "/OUT.TXT"), expected);
  const DirSnapshot after = DirSnapshot::of(dir.path());
  for (const auto& [f, was] : before.files) {
    if (f.rfind("CUSTOMER.", 0) != 0) continue;  // the table and its memo file
    EXPECT_EQ(after.files.at(f).bytes, was.bytes) << f;
    EXPECT_EQ(after.files.at(f).mtime.tv_nsec, was.mtime.tv_nsec) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, DamagedDataMemo,
                         ::testing::Values("DataMemoPointerPastTheEnd", "DataMemoWithoutEndMark",
                                           "FoxProMemoPointerPastTheEnd"),
                         test::CaseName());

// A cut-short COLORS.MEM: the program sets its own colours, so it never
// reads the file; a toolkit user without colours of its own gets the
// database error naming the file, and the file stays as it was.
class DamagedColors : public DamagedFile {};

TEST_P(DamagedColors, TheProgramNeverReadsItAndTheToolkitNamesIt) {
  keys({'Q', ' '});
  const Outcome o = run({"CUSTOMER"});
  EXPECT_EQ(o.code, 0) << o.farewell;
  EXPECT_TRUE(term.sawText("DATAFILE     ->CUSTOMER"));
  EXPECT_EQ(DirSnapshot::of(dir.path()).files.at("COLORS.MEM").bytes, before.files.at("COLORS.MEM").bytes);

  Runtime rt(term, dir.path() + "/printer.out");
  try {
    initcol(rt);
    ADD_FAILURE() << "a cut-short COLORS.MEM was taken";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.errorClass(), ErrorClass::Database);
    EXPECT_NE(e.message().find("COLORS.MEM"), std::string::npos) << e.message();
  }
  const Value* norm = rt.vars.find("C_NORMCOL");
  EXPECT_TRUE(!norm || !norm->isChar()) << "nothing of the damaged file was restored";
  EXPECT_EQ(DirSnapshot::of(dir.path()).files.at("COLORS.MEM").bytes, before.files.at("COLORS.MEM").bytes);
}

INSTANTIATE_TEST_SUITE_P(Corpus, DamagedColors, ::testing::Values("ColorsMemCutShort"), test::CaseName());

}  // namespace
}  // namespace qd::hardening
