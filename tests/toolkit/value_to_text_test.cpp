// VAR2CHAR: the text forms of named variables and fields, and of values held
// directly.
#include <gtest/gtest.h>

#include "platform/table/work_areas.h"
#include "support/toolkit_fixture.h"
#include "toolkit/value_to_text.h"

namespace qd {
namespace {

using ValueToTextTest = testing::ToolkitFixture;

// Sets up memory variables and a one-record table, then asks var2char for each text by name or by
// value. Numbers come back without leading blanks, so 2.5 in width 10 is "2.5", while character
// values keep their trailing blanks. Unknown names and memos give an empty text.
TEST_F(ValueToTextTest, MemoryVariables) {
  rt().vars.assign("yes", Value::logic(true));
  rt().vars.assign("no", Value::logic(false));
  rt().vars.assign("blanks", Value::chr(std::string(50, ' ')));
  rt().vars.assign("one", Value::integer(1));
  rt().vars.assign("ratio", Value::num(2.5, 10, 1));
  rt().vars.assign("neg", Value::integer(-42));
  EXPECT_EQ(var2char(rt(), "yes"), ".T.");
  EXPECT_EQ(var2char(rt(), "no"), ".F.");
  EXPECT_EQ(var2char(rt(), "blanks"), std::string(50, ' '));
  EXPECT_EQ(var2char(rt(), "one"), "1");
  EXPECT_EQ(var2char(rt(), "ratio"), "2.5");
  EXPECT_EQ(var2char(rt(), "neg"), "-42");
  EXPECT_EQ(var2char(rt(), "undefined_x"), "");
  // The same forms for values held directly.
  EXPECT_EQ(var2char(rt(), Value::integer(1)), "1");
  EXPECT_EQ(var2char(rt(), Value::chr("ab ")), "ab ");
  EXPECT_EQ(var2char(rt(), Value::logic(false)), ".F.");
  EXPECT_EQ(var2char(rt(), Value::memo("text")), "");
  EXPECT_FALSE(rt().vars.exists("V2C__TMP"));  // the scratch variable is gone
}

TEST_F(ValueToTextTest, FieldsOfTheCurrentRecord) {
  Table::create("DATA.DBF",
                {{"AMOUNT", 'N', 8, 2, 0}, {"WHEN", 'D', 8, 0, 0}, {"NOTES", 'M', 10, 0, 0}, {"NAME", 'C', 6, 0, 0}});
  rt().areas.use("DATA.DBF", "", OpenMode::ReadWrite);
  // Field 1, the date WHEN, is left out on purpose and so stays empty, which var2char shows as
  // blanks between slashes.
  rt().areas.table()->append({{0, Value::num(12.5, 8, 2)}, {2, Value::memo("long text")}, {3, Value::chr("Ann")}});
  rt().vars.assign("name", Value::chr("variable"));  // a field wins over a variable
  // The two decimals come from the field's definition, and the padding to width 8 is dropped.
  EXPECT_EQ(var2char(rt(), "AMOUNT"), "12.50");
  EXPECT_EQ(var2char(rt(), "WHEN"), "  /  /  ");
  EXPECT_EQ(var2char(rt(), "NOTES"), "");
  // The field is 6 wide, so Ann comes back with three blanks.
  EXPECT_EQ(var2char(rt(), "NAME"), "Ann   ");
  EXPECT_EQ(var2char(rt(), "m->name"), "variable");
}

}  // namespace
}  // namespace qd
