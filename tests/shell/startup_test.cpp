// Start-up: the command line, finding and opening the data table, the table
// pick list, the usage line, data tables named like the program's own
// tables, and the state the console is left in.
#include <filesystem>
#include <sstream>

#include "shell/shell_fixture.h"
#include "video/video.h"

namespace qd::shelltest {
namespace {

using key::Down;
using key::Enter;
using key::Esc;

// The parser is called on its own here, with no work directory, table or Runtime, so these checks
// hold for the argument rules alone.
TEST(CommandLineTest, OptionsAreAnsweredAndOtherArgumentsRun) {
  EXPECT_EQ(parseCommandLine({"--help"}).action, CommandLine::Action::Help);
  // The option wins although a table name stands before it, so the parser has to look past the
  // first plain argument.
  EXPECT_EQ(parseCommandLine({"SALES", "--version"}).action, CommandLine::Action::Version);
  // Plain arguments come through in order and in the case typed; matching a name to a file,
  // whatever its case, happens later in the run.
  const CommandLine run = parseCommandLine({"sales", "extra"});
  EXPECT_EQ(run.action, CommandLine::Action::Run);
  EXPECT_EQ(run.args, (std::vector<std::string>{"sales", "extra"}));
  // An unknown option is a usage error, not a table name; "--" ends the options.
  const CommandLine bad = parseCommandLine({"--bogus", "sales"});
  EXPECT_EQ(bad.action, CommandLine::Action::BadOption);
  EXPECT_EQ(bad.badOption, "--bogus");
  // Help is still answered after an unknown option, so a bad option must not end the scan: -x
  // alone would give BadOption.
  EXPECT_EQ(parseCommandLine({"-x", "--help"}).action, CommandLine::Action::Help);
  // The "--" itself is dropped from args, and what follows is kept as a table name even though it
  // starts with a dash.
  const CommandLine dashed = parseCommandLine({"--", "-odd"});
  EXPECT_EQ(dashed.action, CommandLine::Action::Run);
  EXPECT_EQ(dashed.args, (std::vector<std::string>{"-odd"}));
  EXPECT_NE(helpText().find("Usage: quilldoc [TABLE]"), std::string::npos);
  // rfind with position 0 can match at the very start and nowhere else, so this is a "starts with"
  // test that leaves the version number free to change.
  EXPECT_EQ(versionText().rfind("quilldoc ", 0), 0u);
}

// Adds nothing to the scenario but a suite name: each test still starts with CUSTOMER.DBF and its
// memo file, and fails at tear-down if either has changed.
class StartupTest : public ShellScenario {};

TEST_F(StartupTest, TableNamesInAnyCaseWithOrWithoutExtensionOpen) {
  for (const char* name : {"CUSTOMER", "customer", "Customer.dbf", "CUSTOMER.DBF"}) {
    SCOPED_TRACE(name);
    // Each spelling gets its own terminal and Runtime, because the fixture's runtime() is built
    // once per test and would carry keys, screens and open tables over to the next spelling.
    RecordingTerminal t;
    t.feed({'Q', ' '});
    Runtime rt(t, printerPath);
    EXPECT_EQ(runQuilldoc(rt, {name}), 0);
    // An ASSERT, since the next line indexes the recorded screens and needs at least one key to
    // have been read.
    ASSERT_EQ(t.keysTaken(), 2u);
    EXPECT_EQ(RecordingTerminal::cells(t.screens()[0], 22, 4, 23), "DATAFILE     ->CUSTOMER");
  }
}

// A misspelt name, or a directory without tables: the name looked for, the
// tables there are instead (not the program's own), and the usage line.
TEST_F(StartupTest, NoSuchTableNamesItAndListsTheTablesHere) {
  // Puts a FORM.DBF beside CUSTOMER.DBF, so the first case shows that the program's own table is
  // left out of "Tables here".
  makeForms({{"KEPT", "text"}});
  const std::string usage = "\n Usage : QUILLDOC  <dbf>";
  const struct {
    const char* dir;
    std::vector<std::string> args;
    std::vector<std::string> tables;  // made in dir besides those there
    std::string says;
  } cases[] = {
      {".", {"CUSTOMR"}, {}, " No table CUSTOMR here, nor CUSTOMR.dbf.\n Tables here: CUSTOMER.DBF"},
      {"empty",
       {"CUSTOMER"},
       {},
       " No table CUSTOMER here, nor CUSTOMER.dbf.\n"
       " There is no dBASE table (*.dbf) in this directory."},
      {"empty", {}, {}, " There is no dBASE table (*.dbf) in this directory."},
      {"many",
       {"X"},
       {"A_LONG_TABLE_NAME_1", "A_LONG_TABLE_NAME_2", "A_LONG_TABLE_NAME_3", "A_LONG_TABLE_NAME_4",
        "A_LONG_TABLE_NAME_5", "A_LONG_TABLE_NAME_6", "A_LONG_TABLE_NAME_7", "A_LONG_TABLE_NAME_8",
        "A_LONG_TABLE_NAME_9", "B", "C", "D"},
       " No table X here, nor X.dbf.\n"
       " Tables here: A_LONG_TABLE_NAME_1.DBF, A_LONG_TABLE_NAME_2.DBF,\n"
       "              A_LONG_TABLE_NAME_3.DBF, A_LONG_TABLE_NAME_4.DBF,\n"
       "              A_LONG_TABLE_NAME_5.DBF, A_LONG_TABLE_NAME_6.DBF,\n"
       "              A_LONG_TABLE_NAME_7.DBF, A_LONG_TABLE_NAME_8.DBF and 4 more"},
  };
  // The cases share the fixture's one Runtime and run in order; "empty" comes up twice, which is
  // fine because create_directory accepts a directory that already exists.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::filesystem::create_directory(c.dir);
    // Tables are looked for in the current directory, so the test process itself moves there.
    std::filesystem::current_path(c.dir);
    for (const std::string& t : c.tables) test::createTable(t + ".DBF", {test::charField("X", 1)}, {});
    const Outcome o = run(c.args);
    EXPECT_EQ(o.code, kExitUsage);
    EXPECT_EQ(o.farewell, c.says + usage);
    // The farewell must also stand on the screen, one line per row from row 1. With twelve tables
    // in "many", eight are named and "4 more" counted, which takes five rows and puts the usage
    // line on row 6.
    std::istringstream lines(c.says + usage);
    int row = 1;
    for (std::string line; std::getline(lines, line); ++row)
      EXPECT_EQ(now(row, 0, static_cast<int>(line.size())), line);
    EXPECT_FALSE(fileThere("QUERIES.DBF")) << "nothing is made";
    // Back to the work directory before the next case: the directory names are relative, and so
    // are the CUSTOMER file names that tear-down compares.
    std::filesystem::current_path(dir.path());
  }
}

// Both tables really exist here, so the refusal comes from the name and not from a missing file.
TEST_F(StartupTest, TablesNamedLikeTheProgramsOwnAreRefused) {
  makeForms({{"KEPT", "text"}});
  test::createTable("QUERIES.DBF", {test::charField("DBF", 12)}, {});
  const FileStamp forms = stampOf("FORM.DBF");
  const struct {
    std::vector<std::string> args;
    std::vector<int> keys;
    const char* reason;
  } cases[] = {
      {{"FORM"}, {}, " FORM is the name of QUILLDOC's form library: choose another data table."},
      {{"form.dbf"}, {}, " FORM is the name of QUILLDOC's form library: choose another data table."},
      {{"Queries"}, {}, " QUERIES is the name of QUILLDOC's query store: choose another data table."},
      // From the pick list: CUSTOMER.DBF, FORM.DBF, QUERIES.DBF.
      {{}, {Down, Enter}, " FORM is the name of QUILLDOC's form library: choose another data table."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "pick list" : c.args[0]);
    RecordingTerminal t;
    test::feedAll(t, c.keys);
    Runtime rt(t, printerPath);
    std::string farewell;
    EXPECT_EQ(runQuilldoc(rt, c.args, &farewell), kExitUsage);
    EXPECT_EQ(farewell, std::string(c.reason) + "\n Usage : QUILLDOC  <dbf>");
    // The whole row is read, blanks after the message included, so the reason is compared as a
    // prefix.
    EXPECT_EQ(RecordingTerminal::cells(rt.screen.buffer(), 1, 0, kCols).rfind(c.reason, 0), 0u);
    EXPECT_EQ(RecordingTerminal::cells(rt.screen.buffer(), 2, 0, 24), " Usage : QUILLDOC  <dbf>");
    EXPECT_EQ(rt.areas.table(1), nullptr) << "nothing is opened";
    // The pick-list case must use up both Down and Enter, which shows that the refusal came after
    // the choice.
    EXPECT_EQ(t.pending(), 0u);
  }
  EXPECT_TRUE(stampOf("FORM.DBF") == forms);
}

TEST_F(StartupTest, AFormTableOfAnotherProgramEndsTheRunUntouched) {
  // Without DESCRIPT and MEMO_ORIG the first save would stop the program and
  // lose the letter just typed; it is said before anything is typed.
  test::createTable("FORM.DBF", {test::numField("FORMNO", 5, 0), test::charField("TITLE", 30)},
                    {{Value::integer(1), Value::chr("INVOICE")}});
  const FileStamp before = stampOf("FORM.DBF");
  const Outcome o = run({"CUSTOMER"});
  EXPECT_EQ(o.code, kExitUsage);
  EXPECT_EQ(o.farewell.rfind(" FORM.DBF here is not a QUILLDOC form library", 0), 0u);
  EXPECT_EQ(now(1, 0, 45), " FORM.DBF here is not a QUILLDOC form library");
  // No keys are scripted, so a prompt before the refusal would show up as scriptUsedUp with the
  // code left at -1.
  EXPECT_EQ(term.keysTaken(), 0u);
  EXPECT_TRUE(stampOf("FORM.DBF") == before);
  // A memo file appearing here would mean the foreign table had been taken for a form library.
  EXPECT_FALSE(fileThere("FORM.DBT"));
}

TEST_F(StartupTest, NoArgumentOffersTheTablesAndOpensTheChosenOne) {
  test::createTable("ORDERS.DBF", {test::charField("ITEM", 10)}, {{Value::chr("PEN")}});
  test::createTable("STAFF.DBF", {test::charField("WHO", 10)}, {{Value::chr("ME")}});
  // Screens are numbered by key: 0 is the list as Down is read, 1 as Enter is read, and 2 the main
  // screen as Q is read, which is why the data file is checked in screen 2.
  keys({Down, Enter, 'Q', ' '});
  const Outcome o = run({});
  EXPECT_EQ(o.code, 0);
  // The list at rows 6 to 10: three names, sorted, under the title.
  EXPECT_EQ(seen(0, 6, 26, 10), "Select DBF");
  EXPECT_EQ(seen(0, 7, 26, 12), "CUSTOMER.DBF");
  EXPECT_EQ(seen(0, 8, 26, 9), "ORDERS.DB");
  EXPECT_EQ(seen(0, 9, 26, 9), "STAFF.DBF");
  EXPECT_EQ(term.screens().at(0).ch(10, 25), 0xC0);  // the bottom frame
  // The background outside the list: the medium shade in dark grey.
  EXPECT_EQ(term.screens().at(0).ch(0, 0), 0xB1);
  EXPECT_EQ(term.screens().at(0).attr(0, 0), 8);
  EXPECT_EQ(seen(2, 22, 4, 21), "DATAFILE     ->ORDERS");
}

TEST_F(StartupTest, EscInThePickListEndsOnABlankScreen) {
  keys({Esc});
  const Outcome o = run({});
  // Leaving the list is a normal end, code 0 and no farewell, unlike the refusals, which return
  // kExitUsage with a reason.
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(o.farewell.empty());
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(now(r, 0, kCols), std::string(kCols, ' ')) << "row " << r;
  // The form library must not be created before a table has been chosen.
  EXPECT_FALSE(fileThere("FORM.DBF"));
}

TEST_F(StartupTest, ConsoleIsSetUpForTheWholeRun) {
  keys({'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  // This is the same Runtime the run used, so its settings and variables can still be read after
  // the program has ended.
  Runtime& rt = runtime();
  EXPECT_TRUE(keybd(rt, 2)) << "Caps Lock stays on";
  EXPECT_FALSE(rt.settings.on(Setting::Confirm));
  EXPECT_FALSE(rt.settings.on(Setting::Bell));
  EXPECT_FALSE(rt.settings.on(Setting::Scoreboard));
  EXPECT_EQ(rt.vars.find("C_NORMCOL")->str(), "W/B,GR+/R,,,W/N");
  EXPECT_EQ(rt.vars.find("C_POPCOL")->str(), "N/W,W+/B,,,N/BG");
  EXPECT_TRUE(rt.vars.find("XPLODE")->logic());
  EXPECT_FALSE(fileThere("COLORS.MEM")) << "the program's own colours need no scheme file";
}

TEST_F(StartupTest, MonochromeDisplayGetsTheMonochromeColours) {
  // Must come before run(), which builds the Runtime on this terminal and starts the program that
  // picks the colours.
  term.setColors(false);
  keys({Esc});  // at the table pick list, over the background
  ASSERT_EQ(run({}).code, 0);
  EXPECT_EQ(runtime().vars.find("C_NORMCOL")->str(), "w/n,n/w,,,+w/n");
  EXPECT_EQ(runtime().vars.find("C_NORMMENU")->str(), "w/n,n/w");
  EXPECT_EQ(runtime().vars.find("C_POPCOL")->str(), "n/w,+w/n,,,w/n");
  EXPECT_EQ(runtime().vars.find("C_POPMENU")->str(), "n/w,w/n");
  // Two opposite corners and a cell left of the list, whose frame starts at column 25; shade and
  // attribute are the same as on a colour display.
  for (const auto& [row, col] : {std::pair{0, 0}, {24, 79}, {12, 10}}) {
    EXPECT_EQ(term.screens().at(0).ch(row, col), 0xB1) << row << "," << col;
    EXPECT_EQ(term.screens().at(0).attr(row, col), 8) << row << "," << col;
  }
}

}  // namespace
}  // namespace qd::shelltest
