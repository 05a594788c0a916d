// Operators: comparisons with EXACT off/on, precedence, arithmetic widths,
// text and date arithmetic, type errors.
#include "engine_fixture.h"

namespace qd {
namespace {

// Expressions given as text are evaluated by the fixture's run and the displayed result is
// compared character for character, so a wrong width or number of decimals fails just as a wrong
// value does. Most tests walk a table of text and expected display, and print the text of a row
// that fails. Variables assigned through vars are visible to the next run. Tests that change
// engine.exact or engine.decimals don't put them back; GoogleTest builds a new fixture object for
// each test.
TEST_F(EngineTest, TextComparisonsFollowExactOff) {
  // Both as literals and through variables (which nothing folds).
  struct Case {
    // With EXACT off, = compares only up to the end of the right operand: "12345" = "123" holds,
    // "123" = "12345" doesn't, and an empty right operand matches whatever is on the left. The
    // ordering operators follow the same rule, so "J" <= "" is true and "J" > "" false. == takes
    // both texts whole, blanks included.
    const char* a;
    const char* op;
    const char* b;
    bool want;
  } cases[] = {
      {"12345", "=", "123", true},   {"123", "=", "12345", false}, {"123", "=", "", true},
      {"", "=", "123", false},       {"123", "=", "123  ", false}, {"abc  ", "=", "abc", true},
      {"12345", "!=", "123", false}, {"123", "!=", "", false},     {"123", "<>", "12", false},
      {"123", "#", "124", true},     {"A", "==", "A ", false},     {"A", "==", "A", true},
      {"AAA", "<", "AA", false},     {"AAA", "<=", "AA", true},    {"AAA", ">=", "AA", true},
      {"AAA", ">", "AA", false},     {"J", "<=", "", true},        {"J", ">", "", false},
      {"", "<", "AAA", true},        {"", ">=", "AAA", false},     {"ED", "$", "FRED", true},
      {"", "$", "abc", false},       {"b", "$", "ABC", false},
  };
  for (const auto& c : cases) {
    std::string literal = std::string("\"") + c.a + "\"" + c.op + "\"" + c.b + "\"";
    EXPECT_EQ(run(literal), c.want ? ".T." : ".F.") << literal;
    // The same pair again from variables, so that folding of constants and evaluation at run time
    // must agree.
    vars.assign("VA", Value::chr(c.a));
    vars.assign("VB", Value::chr(c.b));
    EXPECT_EQ(run(std::string("VA") + c.op + "VB"), c.want ? ".T." : ".F.") << literal;
  }
  // Kept out of the table because a const char* operand would end at the NUL byte.
  EXPECT_EQ(run("CHR(0) < \" \""), ".T.");
}

TEST_F(EngineTest, ExactOnDropsTrailingBlanksOnly) {
  // Both lengths count now, after trailing blanks are dropped; == and $ give the same answers as
  // with EXACT off.
  engine.exact = true;
  EXPECT_EQ(run("\"12345\" = \"123\""), ".F.");
  EXPECT_EQ(run("\"abc  \" = \"abc\""), ".T.");
  EXPECT_EQ(run("\"123\" = \"\""), ".F.");
  EXPECT_EQ(run("\"A\" == \"A \""), ".F.");
  EXPECT_EQ(run("\"ED\" $ \"FRED\""), ".T.");
}

TEST_F(EngineTest, Precedence) {
  struct Case {
    const char* text;
    // The rows are chosen so that another grouping shows. The sign binds before the power, so -2^2
    // is 4.00 and not -4.00; powers group from the left, so 2**3**2 is 8**2 = 64 and not 2**9 =
    // 512. $ is applied before !, and + before $.
    const char* want;
  } cases[] = {
      {"-2^2", "         4.00"},
      {"2+3*4", "        14"},
      {"(2+3)*4", "        20"},
      {"10-2-3", "         5"},
      {"2**3**2", "        64.00"},
      {"7%4", "         3"},
      {"! \"\" $ \"XE\"", ".T."},
      {"!.F. .AND. .F.", ".F."},
      {".NOT. 1 = 2", ".T."},
      {".T. .OR. .F. .AND. .F.", ".T."},
      {"(.T. .OR. .F.) .AND. .F.", ".F."},
      {"1 < 2 .AND. 2 < 3", ".T."},
      {"1+1 = 2", ".T."},
      {".t..and..y.", ".T."},
      {".n. .or. .F.", ".F."},
      {"\"A\"+\"B\" $ \"XABY\"", ".T."},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.want) << c.text;
}

TEST_F(EngineTest, ConnectorsOfBuiltQueries) {
  // first .OR. second .AND. third: the first, or both the second and third.
  vars.assign("A", Value::integer(1));
  vars.assign("B", Value::integer(2));
  EXPECT_EQ(run("  (A=1).OR.(B=3).AND.(B=2)"), ".T.");
  EXPECT_EQ(run("  (A=0).OR.(B=3).AND.(B=2)"), ".F.");
  // The ! follows the connector directly and negates only its own bracket: B is 2, so !(B=3) is
  // true.
  EXPECT_EQ(run("  (A=1).AND.!(B=3)"), ".T.");
  EXPECT_EQ(run("  (A=0).OR.!(B=3)"), ".T.");
}

TEST_F(EngineTest, NumberWidthsOfResults) {
  // Variables keep the division from being folded, which changes its display: 4/2 shows no
  // decimals, FOUR/TWO shows two.
  vars.assign("FOUR", Value::integer(4));
  vars.assign("TWO", Value::integer(2));
  struct Case {
    const char* text;
    // Results are usually 10 columns plus the point and decimals, so 2+0.5 takes 12. A sum too
    // large for 10 digits widens to 20, while VAL("150") keeps the width of its text. A number
    // that doesn't fit the width asked for becomes asterisks: -100000 with one decimal needs 9
    // columns and gets 8. Division by zero gives 0.00, not an error.
    const char* want;
  } cases[] = {
      {"STR(2+0.5)", "         2.5"},     {"STR(2*0.5)", "         1.0"},
      {"STR(2/4)", "         0.50"},      {"STR(4/2)", "         2"},  // folded: an integral constant division
      {"STR(FOUR/TWO)", "         2.00"},                              // the same at run time
      {"STR(25000)", "     25000"},       {"STR(12.5)", "        12.5"},
      {"STR(5000000000)", " 5000000000"}, {"STR(9999999999+1)", "         10000000000"},
      {"STR(-FOUR)", "        -4"},       {"STR(1/0)", "         0.00"},
      {"STR(VAL(\"150\"))", "150"},       {"STR(VAL(\"\"))", "         0"},
      {"STR(100000,5)", "*****"},         {"STR(-100000,8,1)", "********"},
      {"STR(8.995,6,2)", "  9.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.want) << c.text;
  // The setting decides the decimals of a run-time division: 10 + 1 + 4 = 15 columns.
  engine.decimals = 4;
  EXPECT_EQ(run("STR(FOUR/TWO)"), "         2.0000");
}

TEST_F(EngineTest, TextAndDateArithmetic) {
  struct Case {
    const char* text;
    // Text minus moves the left operand's trailing blanks to the end instead of losing them. The
    // day before 03/01/00 is 02/28 because the year is read as 1900, which had no leap day; 2000
    // would give 02/29. A fraction of a day is dropped, not rounded, and a blank date sorts before
    // a real one and stays blank when days are added.
    const char* want;
  } cases[] = {
      {"\"abc  \" - \"def\"", "abcdef  "},
      {"\"abc\" + \" \" + \"d\"", "abc d"},
      {"CTOD(\"12/31/89\") + 1", "01/01/90"},
      {"1 + CTOD(\"12/31/89\")", "01/01/90"},
      {"CTOD(\"03/01/00\") - 1", "02/28/00"},
      {"CTOD(\"12/31/89\") + 1.9", "01/01/90"},
      {"STR(CTOD(\"01/01/90\") - CTOD(\"12/31/89\"))", "         1"},
      {"CTOD(\"12/31/89\") > CTOD(\"12/30/89\")", ".T."},
      {"CTOD(\"\") < CTOD(\"01/01/00\")", ".T."},
      {"CTOD(\"\") + 5", "  /  /  "},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.want) << c.text;
}

TEST_F(EngineTest, LogicalsAndNil) {
  vars.assign("NOTHING", Value());
  // Nil may be compared with another type without a type error, unlike 1 = "1".
  EXPECT_EQ(run("NOTHING = NOTHING"), ".T.");
  EXPECT_EQ(run("NOTHING = 1"), ".F.");
  EXPECT_EQ(run("NOTHING <> 1"), ".T.");
  EXPECT_EQ(run(".T. = .T."), ".T.");
  EXPECT_EQ(run(".T. <> .F."), ".T.");
  EXPECT_EQ(run(".F. .AND. NOSUCHVAR"), ".F.");  // short-circuit
  // The right operand's type isn't checked once the left one decides; .T. .AND. 1 does reach it
  // and is a type mismatch.
  EXPECT_EQ(run(".T. .OR. 1"), ".T.");
}

TEST_F(EngineTest, TypeErrors) {
  const char* mismatches[] = {"1 + \"a\"",   "\"a\" * 2",   "1 $ \"1\"", "-\"a\"",         "!1",
                              "1 .AND. .T.", ".T. .AND. 1", "1 = \"1\"", "CTOD(\"\") * 2", "IIF(1, 2, 3)"};
  for (const char* t : mismatches) EXPECT_EQ(errorOf(t), "Type mismatch") << t;
  // Functions report unsuitable arguments with a message of their own, apart from the operators'
  // mismatch.
  const char* argumentErrors[] = {"UPPER(1)", "SUBSTR(\"abc\")", "DTOC(\"x\")", "LEN(5)", "MAX(1, \"a\")"};
  for (const char* t : argumentErrors) EXPECT_EQ(errorOf(t), "Argument error") << t;
  // The text compiles, but test needs a logical result and refuses a number.
  EXPECT_THROW(engine.test(engine.compile("1 + 1")), ExpressionError);
}

}  // namespace
}  // namespace qd
