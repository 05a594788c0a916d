// Conditions over tables another program wrote: a Visual FoxPro table in
// Windows-1252 with binary numbers, nulls and a field of asterisks (a value
// that overflowed its width). Each condition counts the same in place (the
// fast form over the shown records), record by record and through the tree
// walker (a variable in it), and text compares in the table's own bytes.
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/table/table_test_util.h"
#include "support/format_tables.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

using namespace qd::test;
using namespace qd::test::formats;

class FormatConditions : public EngineTest {
 protected:
  void SetUp() override {
    const std::string path = dir_ / "VFP.DBF";
    const std::vector<Stored> fields = {
        {"NAME", 'C', 10, 0, 2}, {"AMT", 'N', 6, 2, 2}, {"COUNT", 'I', 4}, {"_NullFlags", '0', 1, 0, 5}};
    auto rec = [](const char* name, const char* amt, std::int32_t count, char nulls) {
      return padded(name, 10) + amt + le32(static_cast<std::uint32_t>(count)) + std::string(1, nulls);
    };
    std::vector<std::string> recs = {
        rec("Ren\xE9", "  1.50", 5, 0),  // é in Windows-1252
        rec("", "******", -3, 0),        // overflowed
        rec("x", "  0.00", 0, 3),        // NAME and AMT null
        rec("Zo\xEB", "  0.00", 70000, 0),
    };
    setFileBytes(path, dbfBytes(0x30, 0x03, fields, recs));
    areas.use(path);
    engine.setTextCodePage(*CodePage::load(areas.table()->textCodePage()));
    vars.declarePublic("ONE") = Value::num(1, 1, 0);
  }
  ScratchDir dir_;
};

TEST_F(FormatConditions, CountsAgreeAndAsterisksMatchNothing) {
  struct Case {
    const char* cond;
    std::uint32_t want;
  };
  const Case cases[] = {
      {"NAME = \"Ren\xE9\"", 1},         // the literal as typed for this table: é in Windows-1252
      {"\"\xEB\" $ NAME", 1},            // ë
      {"UPPER(NAME) = \"REN\xC9\"", 1},  // É: case follows the table's code page
      {"EMPTY(NAME)", 2},                // blank and null
      {"AMT = 0", 2},                    // the null and the zero; never the asterisks
      {"AMT # 0", 1},
      {"AMT > -1000", 3},
      {"AMT < 1000", 3},
      {"EMPTY(AMT)", 2},
      {"COUNT > 1000", 1},
      {"COUNT < 0", 1},
      {"COUNT = -3 .AND. AMT # 1.5", 0},
  };
  for (const auto& c : cases) {
    for (const std::string& cond : {std::string(c.cond), std::string(c.cond) + " .AND. m->ONE = 1"}) {
      SCOPED_TRACE(cond);
      auto compiled = engine.compile(cond);
      EXPECT_EQ(oneByOne(compiled), c.want);
      EXPECT_EQ(engine.count(compiled, [](std::uint32_t, std::uint32_t) { return true; }).matches, c.want);
    }
  }
  areas.table()->goTo(2);
  EXPECT_EQ(run("STR(AMT)"), "******");
  EXPECT_EQ(run("COUNT"), "         -3");  // N(11)
}

}  // namespace
}  // namespace qd
