// The print run roads: letters to a file compared byte for byte, to the
// printer (a file path here) with and without viewing, Esc and "Abort ?",
// the printer not ready, the tagged and query selections, and output names
// that would destroy the program's own files.
#include <algorithm>
#include <filesystem>

#include "shell/shell_fixture.h"

namespace qd::shelltest {
namespace {

using key::Enter;
using key::Esc;
using key::F10;

const std::string kFiveBreaks = "\r\n\r\n\r\n\r\n\r\n";

class PrintRunTest : public ShellScenario {
 protected:
  void SetUp() override {
    ShellScenario::SetUp();
    makeForms({{"REMINDER", kLetter}});
  }
  // Width 40, then the form as the current one.
  void widthFortyAndSelect() {
    keys({'F'});
    typeText("40");
    keys({Enter, 'S', Enter});
  }
  void toFile() { keys({'O'}); }
  void quit() { keys({'Q', ' '}); }

  // The characters of a whole screen (the menu's highlight may differ).
  static std::string chars(const ScreenBuffer& s) {
    std::string out;
    for (int r = 0; r < kRows; ++r) out += RecordingTerminal::cells(s, r, 0, kCols);
    return out;
  }
  static std::string fileLetters(std::initializer_list<std::size_t> recnos) {
    std::string out;
    for (std::size_t r : recnos) out += expectedLetter(r) + kFiveBreaks;
    return out;
  }
  static std::string printedLetters(std::initializer_list<std::size_t> recnos) {
    std::string out;
    for (std::size_t r : recnos) out += expectedLetter(r) + "\x0C";
    return out;
  }
};

TEST_F(PrintRunTest, TenOfTwentyFiveToAFile) {
  toFile();
  widthFortyAndSelect();
  keys({'P'});
  typeText("10");
  keys({Enter});
  typeText("letters");  // Caps Lock is on: LETTERS
  keys({Enter});
  quit();
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_EQ(readFile("LETTERS.TXT"), fileLetters({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(term.sawText("Print how many (current datafile size is 25) ?"));
  EXPECT_TRUE(term.sawText("Output to file:"));
  EXPECT_TRUE(term.sawText("QUILLDOC.PRN"));
  EXPECT_FALSE(term.sawText("View/Edit each form letter before printing ?"));
  EXPECT_FALSE(fileThere("ERASEME.DOC"));
  EXPECT_EQ(printed(), "");
}

TEST_F(PrintRunTest, ACountBeyondTheTableEndsAtItsLastRecordInTheProposedFile) {
  toFile();
  widthFortyAndSelect();
  const std::size_t atPrint = 7;  // O F 4 0 Enter S Enter | P
  keys({'P'});
  typeText("9999");
  keys({Enter, Enter});  // the count; QUILLDOC.PRN as proposed
  // The script ends at the main menu, shown again after the run.
  ASSERT_TRUE(run({"CUSTOMER"}).scriptUsedUp);
  std::string all;
  for (std::size_t r = 1; r <= 25; ++r) all += expectedLetter(r) + kFiveBreaks;
  EXPECT_EQ(readFile("QUILLDOC.PRN"), all);
  EXPECT_EQ(chars(runtime().screen.buffer()), chars(term.screens().at(atPrint))) << "the screen is restored";
}

// A count typed to the full width of its field waits for Enter, as the
// form's description does: the Enter typed after it must not answer the
// next question (here, take the proposed file name unseen).
TEST_F(PrintRunTest, ACountFillingItsFieldWaitsForEnter) {
  toFile();
  widthFortyAndSelect();
  keys({'P'});
  typeText("9999");
  keys({Enter});
  EXPECT_TRUE(run({"CUSTOMER"}).scriptUsedUp);
  EXPECT_EQ(now(7, 11, 15), "Output to file:") << "the file name is still asked for";
  EXPECT_FALSE(fileThere("QUILLDOC.PRN"));
}

// Names in the work directory, sorted.
std::vector<std::string> filesHere() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(PrintRunTest, CountAndFileNamePromptsEdgeCases) {
  const std::vector<std::string> before = {"CUSTOMER.DBF", "CUSTOMER.DBT", "FORM.DBF", "FORM.DBT"};
  ASSERT_EQ(filesHere(), before);
  const struct {
    const char* what;
    std::vector<int> keys;           // from the count prompt on
    bool namePrompt;                 // the run reached "Output to file:"
    std::vector<std::string> files;  // the files there afterwards
    std::string proposedFile;        // the content of QUILLDOC.PRN
  } cases[] = {
      {"count 0 abandons the run", {'0', Enter}, false, before, ""},
      {"Esc gives up the run", {Esc}, false, before, ""},
      {"Esc at the file name gives up the run", {'2', Enter, Esc}, true, before, ""},
      {"a blank name opens no file", {'2', Enter, ' ', Enter}, true, before, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingTerminal t;
    test::feedAll(t, {'O', 'F', '4', '0', Enter, 'S', Enter, 'P'});
    test::feedAll(t, c.keys);
    test::feedAll(t, {'Q', ' '});
    Runtime rt(t, printerPath);
    ASSERT_EQ(runQuilldoc(rt, {"CUSTOMER"}), 0);
    EXPECT_EQ(t.pending(), 0u);
    EXPECT_EQ(t.sawText("Output to file:"), c.namePrompt);
    EXPECT_EQ(filesHere(), c.files);
    if (fileThere("QUILLDOC.PRN")) {
      EXPECT_EQ(readFile("QUILLDOC.PRN"), c.proposedFile);
      std::filesystem::remove("QUILLDOC.PRN");
    }
  }
}

TEST_F(PrintRunTest, TenToThePrinterEachFollowedByAFormFeed) {
  widthFortyAndSelect();
  keys({'P'});
  typeText("10");
  keys({Enter, 'N'});  // no viewing
  quit();
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_EQ(printed(), printedLetters({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(PrintRunTest, ViewEachLetterAndSkipTheSecond) {
  // A file of the user's that happens to bear the name of the viewing file
  // of old: viewing happens in memory and never touches it.
  std::ofstream("eraseme.doc", std::ios::binary) << "the user's notes\r\n";
  const FileStamp notes = stampOf("eraseme.doc");
  widthFortyAndSelect();
  keys({'P'});
  typeText("3");
  keys({Enter, Enter});  // three letters; view each: YES
  const std::size_t firstView = 10;
  // F10 without a change keeps the letter as merged. (An Esc typed ahead
  // would be taken as the request to abort between two letters.)
  keys({F10, Enter});  // letter 1 as merged; print it
  keys({F10, 'N'});    // letter 2: not printed
  typeText("PS");
  keys({F10, Enter});  // letter 3 with a line added; print it
  quit();
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  // A letter kept as merged prints byte for byte as it would unviewed; what
  // is typed is inserted (the viewer starts in insert mode on a fresh run),
  // never typed over the letter.
  const std::string out = printed();
  const std::size_t third = out.find('\x0C') + 1;
  EXPECT_EQ(out.substr(0, third), expectedLetter(1) + "\x0C");
  EXPECT_EQ(out.substr(third, 20), "\r\nPSDear Carl Clark,");
  EXPECT_NE(out.find("\r\nYou owe 310.25.", third), std::string::npos);
  EXPECT_EQ(out.back(), '\x0C');
  EXPECT_EQ(seen(firstView, 1, 72, 5), " INS ") << "the mode on the window's top line";
  const std::string legend = "[ F10 to save changes - ESC to restore original ]";
  EXPECT_EQ(seen(firstView, 1, 4, static_cast<int>(legend.size())), legend);
  EXPECT_EQ(seen(firstView, 2, 2, 17), "Dear Anna Adams, ") << "the merged letter in the editor, from its top line";
  EXPECT_TRUE(term.sawText("Print this form ?"));
  EXPECT_TRUE(stampOf("eraseme.doc") == notes);
  EXPECT_FALSE(fileThere("ERASEME.DOC"));
  EXPECT_EQ(readFile("FORM.DBT").find("PS"), std::string::npos) << "the form itself is not changed";
}

TEST_F(PrintRunTest, ViewedLettersAtWidthEightyPrintAsMerged) {
  // The merged lines are filled with blanks to 80 columns, past the viewing
  // editor's line length; saved unchanged they must not come back wrapped.
  keys({'S', Enter, 'P'});
  typeText("2");
  keys({Enter, Enter});  // two letters; view each: YES
  keys({F10, Enter});
  // The second letter gets a line longer than the editor's, which it wraps,
  // and a name with the letter 141 (i grave), which is no soft return.
  typeText(
      "Pi\x8D"
      "etro ");
  for (int i = 0; i < 12; ++i) typeText("several ");
  keys({F10, Enter});
  quit();
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  const std::string printedText = printed();
  EXPECT_EQ(std::count(printedText.begin(), printedText.end(), '\n'),
            std::count(printedText.begin(), printedText.end(), '\r'))
      << "no line break without its carriage return";
  const std::size_t cut = printedText.find('\x0C');
  ASSERT_NE(cut, std::string::npos);
  const std::string first = printedText.substr(0, cut);
  const std::string merged = mergedLine("Dear ", "\xAE\xDDNAME\xAF", "Anna Adams", ",", 80) +
                             mergedLine("You owe ",
                                        "\xAE"
                                        "AMOUNT\xAF",
                                        "125.50", ".", 80) +
                             mergedLine("Date: ",
                                        "\xAE"
                                        "DTOC(date())\xAF",
                                        test::HeldDate::dtocText(), "", 80);
  EXPECT_EQ(first, merged) << "kept as merged: byte for byte, no blank first line, not re-wrapped";
  EXPECT_NE(printedText.find("several \r\nseveral"), std::string::npos) << "the wrapped line ends whole";
  EXPECT_EQ(printedText.find("\x8D\n"), std::string::npos);
  EXPECT_NE(printedText.find("Pi\x8D"
                             "etro several"),
            std::string::npos);
}

TEST_F(PrintRunTest, EscDuringARunOverAllRecordsAsksAbort) {
  struct Case {
    int answer;
    std::size_t letters;
  } cases[] = {{'y', 1}, {'n', 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Esc typed ahead while the first letter is produced.
    HeadlessTerminal t;
    test::feedAll(t, {'o', 'f', '4', '0', Enter, 's', Enter, 'p', '3', Enter, Enter, Esc, c.answer, 'q', ' '});
    Runtime rt(t, printerPath);
    ASSERT_EQ(runQuilldoc(rt, {"CUSTOMER"}), 0);
    EXPECT_EQ(t.pending(), 0u);
    std::string expected;
    for (std::size_t r = 1; r <= c.letters; ++r) expected += expectedLetter(r) + kFiveBreaks;
    EXPECT_EQ(readFile("QUILLDOC.PRN"), expected);
    std::filesystem::remove("QUILLDOC.PRN");  // the next run would be asked to replace it
  }
}

TEST_F(PrintRunTest, PrinterNotReadyAndEscAbandonsTheRun) {
  printerPath = dir.path() + "/no/such/dir/printer";
  keys({'S', Enter, 'P', Enter});
  const std::size_t atMessage = 4;
  keys({Esc});
  quit();
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_EQ(seen(atMessage, 9, 23, 28), "Printer apparently not ready");
  EXPECT_EQ(chars(term.screens().at(atMessage + 1)), chars(term.screens().at(2))) << "the screen is restored";
  EXPECT_FALSE(fileThere(printerPath));
}

TEST_F(PrintRunTest, TaggedRecordsPrintInRecordOrder) {
  Value& tag = runtime().vars.declarePublic("TAG");
  tag = Value::array(100);
  *tag.at(1) = Value::integer(2);  // tagged 7 first, then 2: newest first
  *tag.at(2) = Value::integer(7);
  runtime().vars.declarePublic("QUERY_EXP") = Value::chr("  (CITY=\"BOSTON\")");
  toFile();
  widthFortyAndSelect();
  keys({'P'});
  typeText("10");
  keys({Enter, Enter, Enter});  // the proposed file; tagged only: YES
  quit();
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_EQ(readFile("QUILLDOC.PRN"), fileLetters({2, 7}));
  EXPECT_TRUE(term.sawText("Print only tagged records ?"));
  EXPECT_FALSE(term.sawText("Use query condition in selecting records ?"));
}

TEST_F(PrintRunTest, RecordsTaggedInTheBrowserArePrinted) {
  toFile();
  widthFortyAndSelect();
  keys({'T', key::Down, ' ', key::Down, key::Down, ' ', Esc});  // records 2 and 4
  keys({'P'});
  typeText("10");
  keys({Enter, Enter, Enter});  // the proposed file; tagged only: YES
  quit();
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_EQ(readFile("QUILLDOC.PRN"), fileLetters({2, 4}));
}

TEST_F(PrintRunTest, NoTaggedRecordLeavesAnEmptyFile) {
  toFile();
  widthFortyAndSelect();
  keys({'T', Esc, 'P', Enter, Enter, Enter});  // a fresh, empty tag list
  quit();
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_TRUE(fileThere("QUILLDOC.PRN"));
  EXPECT_EQ(readFile("QUILLDOC.PRN"), "");
}

TEST_F(PrintRunTest, QuerySelectsTheMatchingRecordsUpToTheCount) {
  struct Case {
    const char* count;
    std::string expected;
  } cases[] = {{"3", fileLetters({4, 9, 17})}, {"10", fileLetters({4, 9, 17, 20})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    RecordingTerminal t;
    test::feedAll(t, {'O', 'F', '4', '0', Enter, 'S', Enter, 'P'});
    t.feedText(c.count);
    test::feedAll(t, {Enter, Enter, Enter, 'Q', ' '});  // proposed file; use the query: YES
    Runtime rt(t, printerPath);
    rt.vars.declarePublic("QUERY_EXP") = Value::chr("  (CITY=\"BOSTON\")");
    ASSERT_EQ(runQuilldoc(rt, {"CUSTOMER"}), 0);
    EXPECT_TRUE(t.sawText("Use query condition in selecting records ?"));
    EXPECT_EQ(readFile("QUILLDOC.PRN"), c.expected);
    std::filesystem::remove("QUILLDOC.PRN");  // the next run would be asked to replace it
  }
}

TEST_F(PrintRunTest, AQueryThatFailsOnARecordEndsTheRunNotTheProgram) {
  // The query comes from an earlier session or the store; the print run's
  // search finds the fault, names it and the record, keeps the letters
  // written before it and the query, and returns to the menu.
  struct Case {
    const char* text;
    const char* where;
    std::string letters;
  } cases[] = {
      {"NAME", "The query cannot be evaluated on record 1:", ""},
      {"AMOUNT+1", "The query cannot be evaluated on record 1:", ""},
      {"DUE", "The query cannot be evaluated on record 1:", ""},
      {"QLIKE(NAME,\"E\")+1>0", "The query cannot be evaluated on record 1:", ""},
      {"(RECNO()<3).OR.(QLIKE(NAME,\"E\")+1>0)", "The query cannot be evaluated on record 3:", fileLetters({1, 2})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingTerminal t;
    test::feedAll(t, {'O', 'F', '4', '0', Enter, 'S', Enter, 'P'});
    t.feedText("10");
    test::feedAll(t, {Enter, Enter, Enter});  // proposed file; use the query: YES
    // A key typed ahead while letters are made is looked at (for Esc) and
    // dropped by the fault's message: a second one answers it.
    if (!c.letters.empty()) test::feedAll(t, {' '});
    test::feedAll(t, {' ', 'Q', ' '});  // the fault's message; Quit
    Runtime rt(t, printerPath);
    rt.vars.declarePublic("QUERY_EXP") = Value::chr(c.text);
    ASSERT_EQ(runQuilldoc(rt, {"CUSTOMER"}), 0);
    EXPECT_TRUE(t.sawText(c.where));
    EXPECT_TRUE(t.sawText("  Type mismatch"));
    EXPECT_EQ(readFile("QUILLDOC.PRN"), c.letters);
    EXPECT_EQ(rt.vars.find("QUERY_EXP")->str(), c.text);
    std::filesystem::remove("QUILLDOC.PRN");  // the next run would be asked to replace it
  }
}

TEST_F(PrintRunTest, ADateQueryOfThisCenturyFindsItsRecord) {
  // DUE is in January 2025. A date picked from the table with F3 is typed
  // as 01/03/25 and read back by CTOD: as 2025, not as 1925.
  toFile();
  widthFortyAndSelect();
  keys({'B', Enter});                                         // Build a new Query
  keys({key::Down, key::Down, key::Down, key::Down, Enter});  // DUE
  keys({Enter, key::F3, key::Down, key::Down, Enter});        // "=", record 3's date
  keys({Enter, key::End, Enter});                             // DONE; Quit
  keys({'P'});
  typeText("10");
  keys({Enter, Enter, Enter});  // the proposed file; use the query: YES
  quit();
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_EQ(runtime().vars.find("QUERY_EXP")->str(), "  (DUE=CTOD(\"01/03/25\"))");
  EXPECT_EQ(readFile("QUILLDOC.PRN"), fileLetters({3}));
}

TEST_F(PrintRunTest, NamesOfTheProgramsOwnFilesAreRefusedAndAskedAgain) {
  const FileStamp form = stampOf("FORM.DBF");
  const FileStamp formMemo = stampOf("FORM.DBT");
  toFile();
  widthFortyAndSelect();
  keys({'P', Enter});
  // Each refused name: a message naming the file, a key, the prompt again.
  const std::pair<const char*, const char*> refused[] = {
      {"customer.dbf", "CUSTOMER.DBF is the data table the letters are merged with."},
      {"Customer.Dbt", "CUSTOMER.DBT is the memo file of CUSTOMER.DBF."},
      {"form.dbf", "FORM.DBF holds QUILLDOC's form library."},
      {"FORM.dbt", "FORM.DBT holds the letters of QUILLDOC's form library."},
      {"./Form.dbf", "FORM.DBF holds QUILLDOC's form library."},
      {"queries.dbf", "QUERIES.DBF holds QUILLDOC's saved queries."},
  };
  for (const auto& [typed, owned] : refused) {
    typeText(typed);
    if (std::string_view(typed).size() < 12) keys({Enter});
    keys({' '});
  }
  typeText("form");  // FORM.TXT is free
  keys({Enter});
  quit();
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  for (const auto& [typed, owned] : refused) {
    EXPECT_TRUE(term.sawText(owned)) << typed;
  }
  EXPECT_EQ(readFile("FORM.TXT"), fileLetters({1}));
  EXPECT_TRUE(stampOf("FORM.DBF") == form);
  EXPECT_TRUE(stampOf("FORM.DBT") == formMemo);
  EXPECT_FALSE(fileThere("form.dbf"));
  EXPECT_FALSE(fileThere("queries.dbf"));
  EXPECT_FALSE(fileThere("QUERIES.DBF"));
}

TEST_F(PrintRunTest, EscAfterARefusalGivesUpTheRun) {
  toFile();
  widthFortyAndSelect();
  keys({'P', Enter});
  typeText("FORM.DBT");
  keys({Enter, ' ', Esc});
  quit();
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_FALSE(fileThere("QUILLDOC.PRN"));
  EXPECT_FALSE(fileThere("FORM.DBT.TXT"));
  const std::size_t last = term.keysTaken() - 2;  // Q at the menu
  EXPECT_EQ(seen(last, 21, 4, 23), "CURRENT FORM ->REMINDER");
}

}  // namespace
}  // namespace qd::shelltest
