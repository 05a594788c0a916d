// Letters from tables in other code pages (Windows-1250 and -1252, 866,
// written by python3-dbf) in UTF-8: `quilldoc print --encoding utf-8` and the
// interactive run's file with QUILLDOC_ENCODING=utf-8 carry the characters
// python3-dbfread reads from the table, also those code page 437 has no glyph
// for (Ł, Cyrillic, the closing quote), with each line as many characters
// long as in the code page 437 letter, which keeps its substitutes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>

#include "platform/value/text.h"
#include "shell/format_tables_scenario.h"
#include "support/run_binary.h"

namespace qd::shelltest {
namespace {

const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";
const std::string kFiveBreaks = "\r\n\r\n\r\n\r\n\r\n";
// The name as it stands and in proper case, and the city on a line of its
// own (left out where the table has no CITY).
const std::string kForm =
    "\xAE"
    "NAME\xAF|\xAE\xDDNAME\xAF\r\n\xAE"
    "CITY\xAF";

std::string fromHex(std::string_view hex) {
  std::string s;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    s += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return s;
}

std::vector<std::string> split(std::string_view text, std::string_view by) {
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(by, at);
    parts.emplace_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + by.size();
  }
}

std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

class CodePageLetters : public FormatTablesScenario {
 protected:
  void SetUp() override {
    FormatTablesScenario::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::istringstream lines(dbfread_);
    for (std::string line; std::getline(lines, line);) {
      const auto f = split(line, "\t");
      if (f.size() == 4 && (f[2] == "NAME" || f[2] == "CITY") && f[3] != "-")
        read_[{f[0].substr(0, f[0].find('.')), std::stoi(f[1]), f[2]}] = fromHex(f[3]);
    }
    makeForms({{"NAMES", kForm}});
  }

  test::ProcessResult print(const std::string& table, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"print", table, "--form", "names"};
    args.insert(args.end(), more.begin(), more.end());
    return test::runBinary(kQuilldoc, args);
  }

  std::map<std::tuple<std::string, int, std::string>, std::string> read_;  // what python3-dbfread reads
};

TEST_F(CodePageLetters, Utf8LettersCarryTheTablesOwnCharactersAndKeepTheLines) {
  struct Case {
    std::string table;
    int records;
    std::vector<std::string> proper;  // the names in proper case
    std::string cp437First;           // record 1's line in code page 437
  };
  const std::vector<Case> cases = {
      {"DB3_1250",
       2,
       {"\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "Dvo\xC5\x99\xC3\xA1k"},
       "Lukasz Z\xA2lc|Lukasz Z\xA2lc"},
      {"DB3_1252",
       3,
       {"Ren\xC3\xA9"
        "e M\xC3\xBCller",
        "Zo\xC3\xAB O\xE2\x80\x99"
        "brien",
        "\xC3\x85ngstr\xC3\xB6m"},
       "Ren\x82"
       "e M\x81ller|Ren\x82"
       "e M\x81ller"},
      {"DB3_866", 2, {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "Ann"}, "????|????"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const auto utf8 = print(c.table, {"--encoding", "utf-8"});
    const auto cp437 = print(c.table);
    ASSERT_EQ(utf8.code, 0) << utf8.err;
    ASSERT_EQ(cp437.code, 0) << cp437.err;
    const auto letters = split(utf8.out, kFiveBreaks), cpLetters = split(cp437.out, kFiveBreaks);
    ASSERT_EQ(letters.size(), static_cast<std::size_t>(c.records) + 1);
    ASSERT_EQ(cpLetters.size(), letters.size());
    EXPECT_EQ(rtrimView(split(cpLetters[0], "\r\n").at(1)), c.cp437First) << "the code page 437 letter";
    for (int r = 1; r <= c.records; ++r) {
      SCOPED_TRACE(r);
      const auto lines = split(letters[static_cast<std::size_t>(r - 1)], "\r\n");
      const auto cpLines = split(cpLetters[static_cast<std::size_t>(r - 1)], "\r\n");
      const std::string& name = read_.at({c.table, r, "NAME"});
      EXPECT_EQ(rtrimView(lines.at(1)), name + "|" + c.proper[static_cast<std::size_t>(r - 1)]);
      const auto city = read_.find({c.table, r, "CITY"});
      ASSERT_EQ(lines.size(), city == read_.end() ? 2u : 3u) << "the city's line only where there is a city";
      if (city != read_.end()) {
        EXPECT_EQ(rtrimView(lines.at(2)), city->second);
      }
      // The same lines, each as many characters long as its CP437 bytes.
      ASSERT_EQ(lines.size(), cpLines.size());
      for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(characters(lines[i]), cpLines[i].size()) << i;
    }
  }
}

TEST_F(CodePageLetters, TheInteractiveRunsUtf8FileIsTheBatchPrints) {
  ::setenv("QUILLDOC_ENCODING", "utf-8", 1);
  const std::string screen = printAll("DB3_1250", 2);
  ::unsetenv("QUILLDOC_ENCODING");
  const auto batch = print("DB3_1250", {"--encoding", "utf-8"});
  ASSERT_EQ(batch.code, 0) << batch.err;
  EXPECT_EQ(screen, batch.out);
  EXPECT_NE(screen.find(read_.at({"DB3_1250", 1, "CITY"})), std::string::npos) << screen;
}

TEST_F(CodePageLetters, TheInteractiveRunsCp437FileKeepsItsSubstitutes) {
  const std::string screen = printAll("DB3_866", 2);
  const auto batch = print("DB3_866");
  ASSERT_EQ(batch.code, 0) << batch.err;
  EXPECT_EQ(screen, batch.out);
  EXPECT_NE(screen.find("????|????"), std::string::npos) << screen;
}

}  // namespace
}  // namespace qd::shelltest
