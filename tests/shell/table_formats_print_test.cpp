// Letters merged from tables other programs wrote, through the whole
// program: a FoxPro table with its .FPT (code page 850) and a dBASE III table
// in Windows-1252, both written by python3-dbf, print every accented name
// right (in code page 437), and neither table is touched. (Memo fields merge
// as nothing; their text is compared with python3-dbfread's in the interop
// tests.)
#include "format_tables_scenario.h"

namespace qd::shelltest {
namespace {

class TableFormatsPrint : public FormatTablesScenario {
 protected:
  void SetUp() override {
    FormatTablesScenario::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    makeForms({{"ACCENTS",
                "To \xAE"
                "NAME\xAF:"}});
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
  EXPECT_NE(out.find("To Ren\x82"
                     "e M\x81ller:"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("To Zo\x89 O'Brien:"), std::string::npos) << out;
  EXPECT_NE(out.find("To \x8Fngstr\x94m:"), std::string::npos) << out;
}

}  // namespace
}  // namespace qd::shelltest
