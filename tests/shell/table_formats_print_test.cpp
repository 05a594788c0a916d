// Letters merged from tables other programs wrote, through the whole
// program: a FoxPro table with its .FPT (code page 850) and a dBASE III table
// in Windows-1252, both written by python3-dbf, print every accented name
// right (in code page 437), and neither table is touched. (Memo fields merge
// as nothing; their text is compared with python3-dbfread's in the interop
// tests.)
#include <gtest/gtest.h>

#include "interop/interop_util.h"
#include "shell_fixture.h"

namespace qd::shelltest {
namespace {

using key::Enter;

class TableFormatsPrint : public ShellScenario {
 protected:
  void SetUp() override {
    ShellScenario::SetUp();
    if (!pythonHas("dbf") || !pythonHas("dbfread")) GTEST_SKIP() << "python3-dbf or python3-dbfread is missing";
    const RunResult r = qd::run(std::string(kPython) + " " + QD_SOURCE_DIR + "/tests/interop/format_fixtures.py .");
    ASSERT_EQ(r.status, 0) << r.out;
    makeForms({{"ACCENTS", "To \xAE" "NAME\xAF:"}});
  }
  // Prints the form for every record of `table` to OUT.TXT and returns it.
  std::string printAll(const std::string& table, int records) {
    keys({'S', Enter, 'O', 'P'});
    typeText(std::to_string(records));
    keys({Enter});
    typeText("out");
    keys({Enter, 'Q', ' '});
    const auto before = stampOf(table + ".DBF");
    const Outcome o = run({table});
    EXPECT_EQ(o.code, 0) << o.farewell;
    EXPECT_TRUE(stampOf(table + ".DBF") == before) << "the table was written";
    return readFile("OUT.TXT");
  }
};

TEST_F(TableFormatsPrint, AFoxProTableWithItsFptPrintsEveryAccentRight) {
  const std::string out = printAll("FP_850", 2);
  EXPECT_NE(out.find("To Fran\x87ois:"), std::string::npos) << out;
  EXPECT_NE(out.find("To No\x89l:"), std::string::npos) << out;
  EXPECT_FALSE(term.sawText("FP_850.dbt")) << "asked for a .DBT";
}

TEST_F(TableFormatsPrint, AWindows1252TablePrintsEveryAccentRight) {
  const std::string out = printAll("DB3_1252", 3);
  EXPECT_NE(out.find("To Ren\x82" "e M\x81ller:"), std::string::npos) << out;
  EXPECT_NE(out.find("To Zo\x89 O'Brien:"), std::string::npos) << out;
  EXPECT_NE(out.find("To \x8Fngstr\x94m:"), std::string::npos) << out;
}

}  // namespace
}  // namespace qd::shelltest
