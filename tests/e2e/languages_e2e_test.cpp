// Conditions on the table's own characters, from the command line: a
// constant typed in UTF-8 is turned into the table's code page and compared
// with its bytes (so ИВАН picks Иван's record alone, and € the record that
// holds €); UPPER and LOWER follow the code page; a constant the code page
// cannot hold is refused naming the character and the code page.
#include <gtest/gtest.h>

#include "platform/core/code_pages.h"
#include "platform/core/cp437.h"
#include "shell/language_tables_scenario.h"
#include "support/file_bytes.h"
#include "support/run_binary.h"

#include <filesystem>
#include <fstream>

namespace qd::shelltest {
namespace {

const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";

class LanguagesE2E : public LanguageTablesScenario {
 protected:
  test::ProcessResult quilldoc(std::vector<std::string> args) { return test::runBinary(kQuilldoc, args); }
};

TEST_F(LanguagesE2E, ConditionsWithConstantsInEachScript) {
  struct Case {
    const char* table;
    const char* where;
    const char* count;
  };
  const Case cases[] = {
      {"RU", "NAME = \"ИВАН\"", "1\n"},
      {"RU", "NAME = \"€\"", "1\n"},
      {"RU", "NAME = \"EURO\"", "1\n"},
      {"RU", "\"Ё\" $ NAME", "1\n"},
      {"RU", "UPPER(CITY) = \"МОСКВА\"", "1\n"},
      {"RU", "LOWER(NAME) = \"ольга\"", "1\n"},
      {"RU", "QLIKE(NAME, \"ИВАН\")", "3\n"},  // Soundex knows A-Z alone: the Cyrillic names all code 0000
      {"DOS866", "NAME = \"Ёжик\"", "1\n"},
      {"DOS866", "UPPER(NAME) = \"ИВАН\"", "1\n"},
      {"PL", "NAME = \"Łukasz\"", "1\n"},
      {"PL", "UPPER(NAME) = \"ŁUKASZ ŻÓŁW\"", "1\n"},
      {"PL", "UPPER(NAME) = \"LUKASZ\"", "1\n"},
      {"GR", "UPPER(NAME) = \"ΩΜΈΓΑ\"", "1\n"},
      {"GR", "NAME >= \"Α\"", "2\n"},
      {"WE", "UPPER(NAME) = \"ZOË\"", "1\n"},
      {"WE", "NAME = \"€\"", "1\n"},
      {"GDAL_RU", "NAME = \"Ольга\"", "1\n"},
      {"LO_UTF8", "NAME = \"Łukasz\"", "1\n"},
      {"LO_UTF8", "UPPER(NAME) = \"ИВАН\"", "1\n"},
      {"LO_UTF8", "\"Ω\" $ NAME", "1\n"},
      // In UTF-8 the text functions count characters, not bytes.
      {"LO_UTF8", "SUBSTR(NAME, 2, 2) = \"ва\"", "1\n"},
      {"LO_UTF8", "LEN(TRIM(NAME)) = 4", "1\n"},
      {"LO_UTF8", "LEFT(NAME, 1) = \"Ł\"", "1\n"},
      {"LO_UTF8", "RIGHT(TRIM(NAME), 1) = \"α\"", "1\n"},
      {"LO_UTF8", "AT(\"Ω\", NAME) = 3", "1\n"},
      {"RU", "SUBSTR(NAME, 2, 2) = \"ВА\"", "1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + ": " + c.where);
    const auto r = quilldoc({"count", c.table, "--where", c.where});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.count);
  }
  makeForms({{"X",
              "\xAE"
              "NAME\xAF"}});
  const auto listed = quilldoc({"print", "RU", "--form", "x", "--where", "NAME = \"ИВАН\"", "-n"});
  EXPECT_EQ(listed.out, "1\n1 letter\n") << listed.err;
}

TEST_F(LanguagesE2E, AConstantTheCodePageCannotHoldIsRefusedByName) {
  const auto r = quilldoc({"count", "RU", "--where", "NAME = \"Łukasz\""});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("\"Ł\" (U+0141)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("code page 1251"), std::string::npos) << r.err;
  const auto greek = quilldoc({"count", "DOS866", "--where", "NAME = \"Ω\""});
  EXPECT_NE(greek.err.find("code page 866"), std::string::npos) << greek.err;
}

TEST_F(LanguagesE2E, TheNamedCodePageWinsAndABadNameIsAUsageError) {
  // Read as Windows-1251, the 866 bytes of Иван are other letters.
  EXPECT_EQ(quilldoc({"count", "DOS866", "--where", "NAME = \"Иван\""}).out, "1\n");
  EXPECT_EQ(quilldoc({"count", "DOS866", "--codepage", "1251", "--where", "NAME = \"Иван\""}).out, "0\n");
  const auto bad = quilldoc({"count", "RU", "--codepage", "klingon", "--where", "NAME = \"x\""});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("unknown code page 'klingon'"), std::string::npos) << bad.err;
  const auto dbcs = quilldoc({"count", "RU", "--codepage", "936", "--where", "NAME = \"x\""});
  EXPECT_EQ(dbcs.code, 1);
  EXPECT_NE(dbcs.err.find("two bytes a character"), std::string::npos) << dbcs.err;
}

// A Russian letter in a library of its own: imported from a UTF-8 file
// into a library made UTF-8 for it (FORM.CPG), merged with the
// Windows-1251 table and written in UTF-8 exactly (widths in characters),
// in code page 437 with substitutes; converted to code page 437 it is
// refused, and a library code page 437 can hold goes to UTF-8 and back.
TEST_F(LanguagesE2E, ARussianLetterImportedPrintedInUtf8AndConvertedBothWays) {
  std::filesystem::remove("FORM.DBF");
  std::filesystem::remove("FORM.DBT");
  std::ofstream("letter.txt", std::ios::binary)
      << "Дорогой «NAME», город «▌CITY».\nодин два три четыре пять шесть\n€ и Ω";
  auto r = quilldoc({"forms", "import", "ПИСЬМО", "letter.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::readFile("FORM.CPG"), "UTF-8\r\n");
  EXPECT_EQ(quilldoc({"forms", "list"}).out, "ПИСЬМО\n");
  EXPECT_EQ(quilldoc({"forms", "export", "ПИСЬМО", "-"}).out,
            "Дорогой «NAME», город «▌CITY».\r\nодин два три четыре пять шесть\r\n€ и Ω");

  r = quilldoc({"print", "RU", "--form", "ПИСЬМО", "--where", "NAME = \"ИВАН\"", "--width", "20", "--encoding", "utf-8",
                "-o", "-"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string breaks = "\r\n\r\n\r\n\r\n\r\n";
  // The letter's lines are its own at the width, in characters: padded to 20, wrapped after "четыре".
  EXPECT_EQ(r.out,
            "\r\nДорогой ИВАН,     \r\nгород Москва.      \r\nодин два три четыре \r\nпять шесть          "
            "\r\n€ и Ω               " +
                breaks);
  // --each merges it the same way, into a file named in the table's characters.
  const std::string utf8Letter = r.out;
  r = quilldoc({"print", "RU", "--form", "ПИСЬМО", "--where", "NAME = \"ИВАН\"", "--width", "20", "--encoding", "utf-8",
                "--each", "{TRIM(CITY)}.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::readFile("Москва.txt"), utf8Letter);
  r = quilldoc({"print", "RU", "--form", "ПИСЬМО", "--where", "NAME = \"ИВАН\"", "--width", "20", "-o", "-"});
  EXPECT_EQ(r.out,
            "\r\n??????? ????,     \r\n????? ??????.      \r\n???? ??? ??? ?????? \r\n???? ?????          "
            "\r\nE ? \xEA               " +
                breaks);

  r = quilldoc({"forms", "convert", "--to", "cp437"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\"П\" (U+041F)"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists("FORM.CPG")) << "nothing converted";

  // A library code page 437 can hold: to UTF-8 and back, every text kept.
  std::filesystem::remove("FORM.DBF");
  std::filesystem::remove("FORM.DBT");
  std::filesystem::remove("FORM.CPG");
  // Its line ends and tabs stay line ends and tabs, not the glyphs code page 437 shows for their bytes.
  makeForms({{"BRIEF", "Sehr geehrter Herr M\x81ller,\r\n\t\xAE\xDDNAME\xAF"}});
  ASSERT_EQ(quilldoc({"forms", "convert", "--to", "utf-8"}).code, 0);
  EXPECT_EQ(test::readFile("FORM.CPG"), "UTF-8\r\n");
  EXPECT_EQ(quilldoc({"forms", "export", "brief", "-"}).out, "Sehr geehrter Herr Müller,\r\n\t«▌NAME»");
  EXPECT_EQ(quilldoc({"print", "WE", "--form", "brief", "--records", "1", "--encoding", "utf-8", "-o", "-"}).out,
            "\r\nSehr geehrter Herr Müller," + std::string(54, ' ') + "\r\n    Zoë" + std::string(69, ' ') + breaks);
  ASSERT_EQ(quilldoc({"forms", "convert", "--to", "cp437"}).code, 0);
  EXPECT_FALSE(std::filesystem::exists("FORM.CPG"));
  EXPECT_EQ(quilldoc({"forms", "export", "brief", "-"}).out, "Sehr geehrter Herr M\x81ller,\r\n\t\xAE\xDDNAME\xAF");

  // A code page 437 file imported into a UTF-8 library keeps its line ends too.
  ASSERT_EQ(quilldoc({"forms", "convert", "--to", "utf-8"}).code, 0);
  std::ofstream("dos.txt", std::ios::binary) << "Gr\x81\xE1"
                                                "e\r\n\xAENAME\xAF";
  ASSERT_EQ(quilldoc({"forms", "import", "DOS", "dos.txt", "--encoding", "cp437"}).code, 0);
  EXPECT_EQ(quilldoc({"forms", "export", "dos", "-", "--encoding", "utf-8"}).out, "Grüße\r\n«NAME»");
}

// Text constants in expressions keep their characters on every road into a
// Windows-1251 table: a placeholder of a UTF-8 letter, an --each name,
// mail's --subject and --to; one the code page lacks is refused by name.
TEST_F(LanguagesE2E, TextConstantsInExpressionsKeepTheirCharacters) {
  std::filesystem::remove("FORM.DBF");
  std::filesystem::remove("FORM.DBT");
  std::ofstream("greeting.txt", std::ios::binary) << "«IIF(NAME=\"ИВАН\",\"Привет\",\"-\")»";
  // Its description in capitals, found in any case, Cyrillic letters too.
  ASSERT_EQ(quilldoc({"forms", "import", "привет", "greeting.txt"}).code, 0);
  EXPECT_EQ(quilldoc({"forms", "list"}).out, "ПРИВЕТ\n");
  auto r = quilldoc({"print", "RU", "--form", "привет", "--records", "1,2", "--encoding", "utf-8", "-o", "-"});
  const std::string breaks = "\r\n\r\n\r\n\r\n\r\n", pad(49, ' ');
  EXPECT_EQ(r.out, "\r\nПривет" + pad + breaks + "\r\n-" + pad + breaks) << r.err;

  r = quilldoc({"print", "RU", "--form", "ПРИВЕТ", "--records", "1,2", "--each",
                "out/{IIF(NAME=\"ИВАН\",\"иван\",\"x\")}-{RECNO()}.txt", "--dry-run"});
  EXPECT_EQ(r.out, "out/иван-1.txt\nout/x-2.txt\n2 letters\n") << r.err;

  r = quilldoc({"mail", "RU", "--form", "ПРИВЕТ", "--records", "1,2", "--to",
                "IIF(NAME=\"ИВАН\",\"ivan@example.com\",\"\")", "--subject", "{IIF(NAME=\"ИВАН\",\"Иван\",\"x\")}",
                "--from", "office@example.com"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("To: ivan@example.com\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Subject: Иван\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Log: RU-ПРИВЕТ.mail.log\n"), std::string::npos) << "a log of its own for each form: " << r.out;
  EXPECT_NE(r.err.find("record 2 skipped"), std::string::npos) << r.err;

  for (const std::vector<std::string>& refused :
       {std::vector<std::string>{"print", "RU", "--form", "ПРИВЕТ", "--each", "{\"Ł\"}{RECNO()}.txt", "-n"},
        std::vector<std::string>{"mail", "RU", "--form", "ПРИВЕТ", "--to", "\"a@example.com\"", "--subject",
                                 "{IIF(NAME=\"Ł\",\"a\",\"b\")}", "--from", "office@example.com"}}) {
    r = quilldoc(refused);
    EXPECT_EQ(r.code, 2) << refused[0];
    EXPECT_NE(r.err.find("\"Ł\" (U+0141), which code page 1251, the table's, lacks"), std::string::npos) << r.err;
  }
}

// A memo of a Windows-1251 table keeps its characters when its line is
// wrapped afresh, in a UTF-8 file and in an --each name.
TEST_F(LanguagesE2E, AMemoMergesAsItsOwnCharacters) {
  makeForms({{"M",
              "\xAE"
              "NOTE\xAF"}});
  auto r =
      quilldoc({"print", "RU", "--form", "m", "--records", "1", "--width", "12", "--encoding", "utf-8", "-o", "-"});
  EXPECT_EQ(r.out, "\r\nДорогой     \r\nИван, счёт №\r\n5 — €12     \r\n\r\n\r\n\r\n\r\n") << r.err;
  r = quilldoc({"print", "RU", "--form", "m", "--records", "1", "--each", "{NOTE}.pdf", "-n"});
  EXPECT_EQ(r.out, "Дорогой Иван, счёт № 5 — €12.pdf\n1 letter\n") << r.err;
}

// The screen shows the descriptions of a UTF-8 library as characters: the
// current form on the main menu and the Select form list (a character the
// run's Windows-1251 lacks as its substitute, never as the bytes of UTF-8).
TEST_F(LanguagesE2E, TheScreenShowsUtf8DescriptionsAsCharacters) {
  std::filesystem::remove("FORM.DBF");
  std::filesystem::remove("FORM.DBT");
  std::ofstream("a.txt", std::ios::binary) << "Привет";
  ASSERT_EQ(quilldoc({"forms", "import", "привет", "a.txt"}).code, 0);
  ASSERT_EQ(quilldoc({"forms", "import", "Ωmega", "a.txt"}).code, 0);
  keys({'S', key::Enter, 'Q', ' '});
  ASSERT_EQ(run({"RU"}).code, 0);
  auto shown = [&](std::size_t key, int row, int col, int len) {
    std::string utf8;
    for (int c = col; c < col + len; ++c) appendUtf8(utf8, term.screens().at(key).codePoint(row, c));
    return utf8;
  };
  EXPECT_EQ(shown(1, 7, 11, 6), "ПРИВЕТ");  // the list
  EXPECT_EQ(shown(1, 8, 11, 6), "?MEGA ");
  EXPECT_EQ(shown(2, 21, 19, 8), "ПРИВЕТ  ");  // the current form
}

// A description typed on the screen that takes more than the field's 50
// bytes in UTF-8 is cut at the end of a character, never inside one.
TEST_F(LanguagesE2E, ALongCyrillicDescriptionIsCutAtACharacter) {
  std::filesystem::remove("FORM.DBF");
  std::filesystem::remove("FORM.DBT");
  keys({'C'});
  typeText("A" + std::string(25, '\xDF'));  // Я in Windows-1251, the run's code page
  keys({key::Enter, key::Enter, key::Enter});
  typeText("x");
  keys({key::F10, 'Q', ' '});
  ASSERT_EQ(run({"RU"}).code, 0);
  std::string twentyFour;
  for (int i = 0; i < 24; ++i) twentyFour += "Я";
  EXPECT_EQ(quilldoc({"forms", "list"}).out, "A" + twentyFour + "\n");
}

// A letter written on the screen for a Windows-1251 table goes into a UTF-8
// library with its line ends as line ends.
TEST_F(LanguagesE2E, ALetterSavedOnTheScreenIntoAUtf8LibraryKeepsItsLines) {
  std::filesystem::remove("FORM.DBF");
  std::filesystem::remove("FORM.DBT");
  keys({'C'});
  typeText("two lines");
  keys({key::Enter, key::Enter, key::Enter});  // the description; no shell form; no text file
  typeText("Dear ");
  keys({key::F2, key::Enter, 'N'});  // NAME as stored
  keys({key::Enter});
  typeText("Bye");
  keys({key::F10, 'Q', ' '});
  ASSERT_EQ(run({"RU"}).code, 0);
  EXPECT_EQ(test::readFile("FORM.CPG"), "UTF-8\r\n");
  EXPECT_EQ(quilldoc({"forms", "export", "two lines", "-"}).out, "Dear «NAME»\r\nBye");
  EXPECT_EQ(quilldoc({"print", "RU", "--form", "two lines", "--where", "NAME = \"ИВАН\"", "--width", "12", "--encoding",
                      "utf-8", "-o", "-"})
                .out,
            "\r\nDear ИВАН \r\nBye         \r\n\r\n\r\n\r\n\r\n");
}

// A query saved on the screen for a Windows-1251 table holds the table's
// bytes: listed and shown in UTF-8, found by a description given in UTF-8,
// counted as the builder counts it.
TEST_F(LanguagesE2E, QueriesSavedForATableInAnotherCodePage) {
  const CodePage utf8 = *CodePage::load(kUtf8CodePage), cp1251 = *CodePage::load(1251);
  auto inTable = [&](std::string_view s) {
    std::string out;
    char32_t unheld = 0;
    EXPECT_TRUE(recodeText(s, utf8, cp1251, out, unheld));
    return out;
  };
  test::createTable("QUERIES.DBF",
                    {test::charField("DBF", 12), test::charField("DES", 30), test::charField("FQUERY", 220)},
                    {{Value::chr("RU"), Value::chr(inTable("ПО ИМЕНИ")), Value::chr(inTable("  (NAME=\"ИВАН\")"))}});
  EXPECT_EQ(quilldoc({"queries", "RU", "list"}).out, "ПО ИМЕНИ\t(NAME=\"ИВАН\")\n");
  EXPECT_EQ(quilldoc({"queries", "RU", "show", "по имени"}).out, "") << "case-blind in ASCII alone";
  EXPECT_EQ(quilldoc({"queries", "RU", "show", "ПО ИМЕНИ"}).out, "(NAME=\"ИВАН\")\n");
  EXPECT_EQ(quilldoc({"count", "RU", "--query", "ПО ИМЕНИ"}).out, "1\n");
}

}  // namespace
}  // namespace qd::shelltest
