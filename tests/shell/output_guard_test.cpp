// The print run's output file and questions as a user meets them: names
// that would destroy a table, a memo file, a directory or a pipe are refused
// with the reason; an existing text file is replaced only after a YES, and
// the name found in another case is that file; every other file is left
// byte for byte as it was. Esc at a question gives the run up; Esc during a
// selective run, and during a long search, asks "Abort ?"; the count
// reaches past 9999.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "shell/shell_fixture.h"
#include "support/required_tool.h"

namespace qd::shelltest {
namespace {

using key::Enter;
using key::Esc;
namespace fs = std::filesystem;

const std::string kFiveBreaks = "\r\n\r\n\r\n\r\n\r\n";

// Every ordinary file of the work directory: bytes and modification time.
std::map<std::string, FileStamp> filesHere() {
  std::map<std::string, FileStamp> out;
  for (const auto& e : fs::directory_iterator(".")) {
    if (e.is_regular_file()) out[e.path().filename().string()] = stampOf(e.path().string());
  }
  return out;
}

class OutputGuardTest : public ShellScenario {
 protected:
  void SetUp() override {
    ShellScenario::SetUp();
    makeForms({{"REMINDER", kLetter}});
  }
  // File output, width 40, the form selected, then "Print form letters".
  void startPrint() {
    keys({'O', 'F'});
    typeText("40");
    keys({Enter, 'S', Enter, 'P'});
  }
  void quit() { keys({'Q', ' '}); }
};

TEST_F(OutputGuardTest, PrintingNextToOtherTablesAndTextsChangesOnlyTheChosenFile) {
  fs::copy_file("CUSTOMER.DBF", "OTHER.DBF");
  fs::copy_file("FORM.DBF", "KEEP.DAT");     // a table under a name of its own
  fs::copy_file("CUSTOMER.DBT", "OLD.DBT");  // a memo file by its header
  std::ofstream("Notes.txt", std::ios::binary) << "the user's notes\r\n";
  std::ofstream("README", std::ios::binary) << "read me\n";
  fs::create_directory("OUT");
  ASSERT_EQ(::mkfifo("PIPE.PRN", 0600), 0);
  const auto before = filesHere();

  startPrint();
  typeText("2");
  keys({Enter});
  for (const char* refused : {"other.dbf", "keep.dat", "old.dbt", "out", "pipe.prn"}) {
    typeText(refused);
    keys({Enter, ' '});  // the message, a key
  }
  typeText("notes.txt");
  keys({Enter, Enter});  // "No", the default: the name is asked again
  typeText("notes.txt");
  keys({Enter, 'Y'});
  quit();
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);

  EXPECT_TRUE(term.sawText("OTHER.DBF is a dBASE table."));
  EXPECT_TRUE(term.sawText("KEEP.DAT is a dBASE table."));
  EXPECT_TRUE(term.sawText("OLD.DBT is a dBASE memo file."));
  EXPECT_TRUE(term.sawText("OUT is a directory, not an ordinary file."));
  EXPECT_TRUE(term.sawText("PIPE.PRN is a FIFO (named pipe), not an ordinary file."));
  EXPECT_TRUE(term.sawText("Notes.txt exists. Replace it ?"));
  EXPECT_EQ(readFile("Notes.txt"), expectedLetter(1) + kFiveBreaks + expectedLetter(2) + kFiveBreaks);
  auto after = filesHere();
  EXPECT_EQ(after.count("NOTES.TXT"), 0u) << "no second file beside the one of another case";
  after.erase("Notes.txt");
  auto others = before;
  others.erase("Notes.txt");
  EXPECT_TRUE(after == others) << "a file the user did not choose was changed";
}

TEST_F(OutputGuardTest, EscAtAnyQuestionGivesTheRunUpWithoutAFile) {
  std::ofstream("QUILLDOC.PRN", std::ios::binary) << "last week's letters";
  const FileStamp old = stampOf("QUILLDOC.PRN");
  const struct {
    const char* what;
    std::vector<int> keys;  // after "Print form letters"
  } cases[] = {
      {"the count", {Esc}},
      {"the file name", {'3', Enter, Esc}},
      {"the replace question", {'3', Enter, Enter, Esc, Esc}},  // Esc is no: asked again, then Esc
      {"the tags question", {'3', Enter, 'x', Enter, Esc}},
      {"the query question", {'3', Enter, 'x', Enter, Esc}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingTerminal t;
    test::feedAll(t, {'O', 'S', Enter});
    if (std::string_view(c.what) == "the tags question") test::feedAll(t, {'T', Esc});
    test::feedAll(t, {'P'});
    test::feedAll(t, c.keys);
    test::feedAll(t, {'Q', ' '});
    Runtime rt(t, printerPath);
    if (std::string_view(c.what) == "the query question")
      rt.vars.declarePublic("QUERY_EXP") = Value::chr("(CITY=\"AKRON\")");
    ASSERT_EQ(runQuilldoc(rt, {"CUSTOMER"}), 0);
    EXPECT_EQ(t.pending(), 0u);
    EXPECT_FALSE(fileThere("X.TXT"));
    EXPECT_TRUE(stampOf("QUILLDOC.PRN") == old);
  }
}

TEST_F(OutputGuardTest, EscDuringATaggedRunAsksAbort) {
  for (const int answer : {'Y', 'N'}) {
    SCOPED_TRACE(answer);
    HeadlessTerminal t;  // keys typed ahead are there at once
    // Records 2, 4 and 6 tagged; Esc typed ahead while the first letter is made.
    test::feedAll(
        t, {'O',       'F',       '4', '0', Enter, 'S', Enter, 'T',   key::Down, ' ', key::Down, key::Down, ' ',
            key::Down, key::Down, ' ', Esc, 'P',   '9', Enter, Enter, Enter,     Esc, answer,    'Q',       ' '});
    Runtime rt(t, printerPath);
    ASSERT_EQ(runQuilldoc(rt, {"CUSTOMER"}), 0);
    EXPECT_EQ(t.pending(), 0u);
    std::string expected = expectedLetter(2) + kFiveBreaks;
    if (answer == 'N') expected += expectedLetter(4) + kFiveBreaks + expectedLetter(6) + kFiveBreaks;
    EXPECT_EQ(readFile("QUILLDOC.PRN"), expected);
    fs::remove("QUILLDOC.PRN");
  }
}

TEST_F(OutputGuardTest, APrinterThatFailsIsRetriedOrGivenUpAndTheProgramGoesOn) {
  QD_REQUIRE_TOOL(fs::exists("/dev/full"), "/dev/full");
  printerPath = "/dev/full";                 // takes nothing
  keys({'S', Enter, 'P', '2', Enter, 'N'});  // two letters, not viewed
  keys({'y', 'n', ' ', 'Q', ' '});           // Retry: Y (fails again), N; the message
  const Outcome o = run({"CUSTOMER"});
  EXPECT_EQ(o.code, 0) << o.farewell;
  EXPECT_FALSE(o.scriptUsedUp);
  EXPECT_TRUE(term.sawText("printer not ready"));
  EXPECT_TRUE(term.sawText("Retry? (Y/N)"));
  EXPECT_TRUE(term.sawText("The print run was given up."));
}

// BIG.DBF: `count` records of one byte each ("X", the last one "Z"),
// written straight after the header.
void makeBigTable(std::uint32_t count) {
  test::createTable("BIG.DBF", {test::charField("NAME", 1)}, {});
  std::fstream f("BIG.DBF", std::ios::in | std::ios::out | std::ios::binary);
  unsigned char head[12];
  f.read(reinterpret_cast<char*>(head), sizeof head);
  const unsigned char le[4] = {static_cast<unsigned char>(count & 0xFF),
                               static_cast<unsigned char>((count >> 8) & 0xFF),
                               static_cast<unsigned char>((count >> 16) & 0xFF), 0};
  f.seekp(4);
  f.write(reinterpret_cast<const char*>(le), 4);
  std::string records;
  for (std::uint32_t r = 1; r < count; ++r) records += " X";
  records += " Z";
  f.seekp(head[8] | head[9] << 8);
  f.write(records.data(), static_cast<std::streamsize>(records.size()));
  f.put('\x1A');
}

TEST_F(OutputGuardTest, EscDuringALongSearchAsksAbort) {
  makeBigTable(50'000);
  makeForms({{"ONE", "\xAENAME\xAF"}});
  HeadlessTerminal t;  // keys typed ahead are there at once
  // Print, the count, the proposed file, the query: YES; Esc during "Looking...", YES.
  test::feedAll(t, {'O', 'S', Enter, 'P', '9', Enter, Enter, Enter, Esc, 'y', 'Q', ' '});
  Runtime rt(t, printerPath);
  rt.vars.declarePublic("QUERY_EXP") = Value::chr("(NAME=\"Z\")");
  ASSERT_EQ(runQuilldoc(rt, {"BIG"}), 0);
  EXPECT_EQ(t.pending(), 0u);
  EXPECT_EQ(readFile("QUILLDOC.PRN"), "") << "the search was stopped before the one match";
}

TEST_F(OutputGuardTest, TheCountReachesEveryRecordOfALargeTable) {
  makeBigTable(10'002);
  makeForms({{"ONE", "\xAENAME\xAF"}});
  keys({'O', 'S', Enter, 'P'});
  typeText("10001");     // fills the five places of the field
  keys({Enter, Enter});  // the count; the proposed file
  quit();
  ASSERT_EQ(run({"BIG"}).code, 0);
  EXPECT_TRUE(term.sawText("Print how many (current datafile size is 10002) ?"));
  const std::string one = mergedLine("", "\xAENAME\xAF", "X", "", 80);
  const std::string out = readFile("QUILLDOC.PRN");
  EXPECT_EQ(out.size(), 10'001 * (one.size() + kFiveBreaks.size()));
  EXPECT_EQ(out.substr(0, one.size() + kFiveBreaks.size()), one + kFiveBreaks);
  EXPECT_EQ(out.find('Z'), std::string::npos) << "one record fewer than the table holds";
}

}  // namespace
}  // namespace qd::shelltest
