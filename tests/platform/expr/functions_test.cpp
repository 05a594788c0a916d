// Built-in functions, program functions and the type probe.
#include "engine_fixture.h"
#include "platform/value/text.h"
#include "support/held_date.h"

namespace qd {
namespace {

// Each row evaluates an expression and compares the result as text, so numbers go through STR and
// their padding is checked too. Positions count from 1: SUBSTR with start 0 acts like 1, and -2
// counts back from the end, giving "ef". STRTRAN's fourth argument is the first occurrence to
// replace and the fifth is how many, so "a.b.c" from 2 becomes "a.b-c". CHR wraps at 256, so 321
// gives 65, "A". SOUNDEX codes the s and c of "Ashcraft" separately, because the h between them
// splits the pair of 2s.
TEST_F(EngineTest, TextFunctions) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"UPPER(\"abc\xE1\")", "ABC\xE1"},
      {"LOWER(\"ABC\")", "abc"},
      {"ALLTRIM(\"  a b  \")", "a b"},
      {"TRIM(\"a  \")", "a"},
      {"RTRIM(\" a \")", " a"},
      {"LTRIM(\" a \")", "a "},
      {"SUBSTR(\"abcdef\", 2, 3)", "bcd"},
      {"SUBSTR(\"abcdef\", 4)", "def"},
      {"SUBSTR(\"abcdef\", -2)", "ef"},
      {"SUBSTR(\"abcdef\", 0, 2)", "ab"},
      {"SUBSTR(\"abc\", 5)", ""},
      {"SUBSTR(\"abc\", 2, -1)", ""},
      {"LEFT(\"abc\", 2)", "ab"},
      {"LEFT(\"abc\", 9)", "abc"},
      {"RIGHT(\"abc\", 2)", "bc"},
      {"RIGHT(\"abc\", 0)", ""},
      {"STR(LEN(\"abc\"))", "         3"},
      {"STR(AT(\"c\", \"abcabc\"))", "         3"},
      {"STR(AT(\"\", \"abc\"))", "         0"},
      {"SPACE(3) + \"|\"", "   |"},
      {"SPACE(-1)", ""},
      {"REPLICATE(\"ab\", 3)", "ababab"},
      {"REPLICATE(\"ab\", 0)", ""},
      {"STRTRAN(\"AA\", \"A\")", ""},
      {"STRTRAN(\"a.b.c\", \".\", \"-\", 2)", "a.b-c"},
      {"STRTRAN(\"a.b.c\", \".\", \"-\", 1, 1)", "a-b.c"},
      {"SOUNDEX(\"Ashcraft\")", "A226"},
      {"CHR(65) + CHR(321)", "AA"},
      {"STR(ASC(\"\xAE\"))", "       174"},
      {"PADR(\"ab\", 4) + \"|\"", "ab  |"},
      {"PADL(\"ab\", 4, \"*\")", "**ab"},
      {"PADC(\"ab\", 5)", " ab  "},
      {"PADR(42, 4)", "42  "},
      {"TRANSFORM(1500, \"99,999\")", " 1,500"},
      {"TRANSFORM(-3.5, \"9999999999.99\")", "        -3.50"},
      {"TRANSFORM(\"abc\", \"@!\")", "ABC"},
      {"TRANSFORM(\"abc\", \"@R !!!!\")", "ABC "},
      {"MEMOLINE(\"one two three\", 8, 2)", "three   "},
      {"STR(MLCOUNT(\"one two three\", 8))", "         2"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.want) << c.text;
}

// The width STR gives depends on where the number came from: ten columns for INT, five for YEAR,
// three for DAY, seven for RECNO. ROUND must give 2.68 although the double nearest 2.675 lies
// slightly below it. An impossible date such as 02/30/89 becomes a blank date, not an error.
TEST_F(EngineTest, NumberAndDateFunctions) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"STR(ROUND(2.675, 2))", "         2.68"},
      {"STR(ROUND(1250, -2))", "      1300"},
      {"STR(INT(-3.7))", "        -3"},
      {"STR(ABS(-3.5))", "         3.5"},
      {"STR(MAX(1, 2.5))", "         2.5"},
      {"STR(MIN(1, 2.5))", "         1"},
      {"DTOC(MAX(CTOD(\"01/01/90\"), CTOD(\"12/31/89\")))", "01/01/90"},
      {"STR(VAL(\"12A12\"))", "   12"},
      {"DTOC(CTOD(\"12/31/89\"))", "12/31/89"},
      {"DTOC(CTOD(\"02/30/89\"))", "  /  /  "},
      {"DTOS(CTOD(\"12/31/89\"))", "19891231"},
      {"DTOS(CTOD(\"\"))", "        "},
      {"STR(YEAR(CTOD(\"12/31/89\")))", " 1989"},
      {"STR(MONTH(CTOD(\"12/31/89\")))", " 12"},
      {"STR(DAY(CTOD(\"12/31/89\")))", " 31"},
      {"CMONTH(CTOD(\"12/31/89\"))", "December"},
      {"CDOW(CTOD(\"12/31/89\"))", "Sunday"},
      {"STR(DOW(CTOD(\"12/31/89\")))", "  1"},
      {"EMPTY(\"  \")", ".T."},
      {"EMPTY(0)", ".T."},
      {"EMPTY(CTOD(\"\"))", ".T."},
      {"EMPTY(.F.)", ".T."},
      {"EMPTY(\"x\")", ".F."},
      {"IIF(.T., \"yes\", 1/0)", "yes"},
      {"IIF(1 > 2, \"yes\", \"no\")", "no"},
      {"VALTYPE(1)", "N"},
      {"TYPE(\"1\")", "N"},
      {"STR(RECNO())", "      0"},
      {"EOF()", ".T."},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.want) << c.text;
  // This must stay in scope for both checks below, since the second compares DATE() with a fixed
  // text.
  const test::HeldDate lastSecondOfJanuary;
  EXPECT_EQ(engine.eval("DATE()").day(), test::HeldDate::day());
  EXPECT_EQ(run("DTOC(DATE())"), "01/31/27");
}

// A two-digit year falls in the hundred years starting at the epoch. With 1950 that is 1950 to
// 2049, so 25 means 2025 while 89 stays 1989.
TEST_F(EngineTest, CtodFollowsTheEpoch) {
  EXPECT_EQ(run("DTOS(CTOD(\"01/15/25\"))"), "19250115");  // the classic 1900
  engine.epoch = 1950;
  vars.assign("T", Value::chr("01/15/25"));
  EXPECT_EQ(run("DTOS(CTOD(\"01/15/25\"))"), "20250115");  // a constant, worked out when compiled
  // The argument is a variable here, so the conversion has to read the epoch at evaluation, not at
  // compile time.
  EXPECT_EQ(run("DTOS(CTOD(T))"), "20250115");
  EXPECT_EQ(run("DTOS(CTOD(\"12/31/89\"))"), "19891231");
  EXPECT_EQ(run("DTOS(CTOD(\"02/29/00\"))"), "20000229");  // 2000 is a leap year
}

TEST_F(EngineTest, Ascan) {
  // Mixed types show that the scan skips elements of another type: searching for "" passes the
  // number at 1 and stops at the text at 2. Numbers match by value, so 10 finds 10.00. The
  // optional arguments are start and count: 5 from position 2 misses element 1, and 10 within the
  // first two misses element 3.
  Value a = Value::array(5);
  *a.at(1) = Value::integer(5);
  *a.at(2) = Value::chr("Smith");
  *a.at(3) = Value::num(10.0, 10, 2);
  *a.at(4) = Value::date(julianDay(1989, 12, 31));
  *a.at(5) = Value::logic(true);
  vars.assign("A", a);
  vars.assign("NOARRAY", Value::integer(1));
  struct Case {
    const char* text;
    int want;
  } cases[] = {
      {"ASCAN(A, \"Sm\")", 2},  {"ASCAN(A, \"\")", 2},     {"ASCAN(A, \"Smithers\")", 0},
      {"ASCAN(A, 10)", 3},      {"ASCAN(A, 5)", 1},        {"ASCAN(A, CTOD(\"12/31/89\"))", 4},
      {"ASCAN(A, .T.)", 5},     {"ASCAN(A, 5, 2)", 0},     {"ASCAN(A, 10, 1, 2)", 0},
      {"ASCAN(NOARRAY, 1)", 0}, {"ASCAN(m->a, 10.00)", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(engine.eval(c.text).num(), c.want) << c.text;
  // Set only after the table, whose "Sm" row relies on prefix matching. Exact comparison refuses
  // the prefix but still ignores trailing blanks.
  engine.exact = true;
  EXPECT_EQ(engine.eval("ASCAN(A, \"Sm\")").num(), 0);
  EXPECT_EQ(engine.eval("ASCAN(A, \"Smith  \")").num(), 2);
}

TEST_F(EngineTest, TypeProbe) {
  vars.assign("S", Value::chr("x"));
  vars.assign("N", Value::integer(1));
  vars.assign("D", Value::date(0));
  vars.assign("L", Value::logic(true));
  // Only element 1 gets a value, which leaves A[2] undefined for its "U" row; A[5] is out of range
  // and gives "UE" instead.
  vars.assign("A", Value::array(2));
  *vars.find("A")->at(1) = Value::chr("e");
  // "U" marks something undefined, "UE" an expression that is in error. IIF takes the type of the
  // chosen branch alone, so an unknown name in the other one does no harm.
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"S", "C"},
      {"N", "N"},
      {"D", "D"},
      {"L", "L"},
      {"A", "A"},
      {"A[1]", "C"},
      {"A[2]", "U"},
      {"m->s", "C"},
      {"NOSUCH", "U"},
      {"m->nosuch", "U"},
      {"NOSUCH + 1", "U"},
      {"1 +", "UE"},
      {"\"a\" + 1", "UE"},
      {"A[5]", "UE"},
      {"ALLTRIM(S)", "C"},
      {"SUBSTR(S, 1, 1)", "C"},
      {"UPPER(ALLTRIM(S)) = \"X\"", "L"},
      {"DTOC(DATE())", "C"},
      {"STR(N)", "C"},
      {"CTOD(\"12/31/89\")", "D"},
      {"IIF(.T., 1, \"a\")", "N"},
      {"IIF(.F., 1, \"a\")", "C"},
      {"IIF(.T., 1, NOSUCH)", "N"},
      {"IIF(1, 2, 3)", "UE"},
      {"NOSUCHFUNC(1)", "U"},
      {"TYPE(\"S\")", "C"},
      {"alias->field", "U"},
      {"RECNO()", "N"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine.type(c.text), c.want) << c.text;
}

TEST_F(EngineTest, ProgramFunctionsAreCalledButNeverProbed) {
  int calls = 0;
  engine.registerFunction("qlike", [&](std::vector<Value>& args) {
    ++calls;
    // The size test comes first so that the indexing after it stays within the vector.
    return Value::logic(args.size() == 2 && args[0].isText() && args[1].isText() &&
                        soundex(args[0].str()) == soundex(args[1].str()));
  });
  vars.assign("NAME", Value::chr("Smith     "));
  EXPECT_EQ(run("QLIKE(NAME, \"Smyth\")"), ".T.");
  EXPECT_EQ(calls, 1);
  // "UI" means the expression holds up but its type depends on a program function, which the probe
  // won't run. An undefined name outranks that and gives "U", and a call in the branch IIF skips
  // doesn't count.
  EXPECT_EQ(engine.type("QLIKE(NAME, \"Smyth\")"), "UI");
  EXPECT_EQ(engine.type("(QLIKE(NAME,\"x\")).AND.NAME = \"S\""), "UI");
  EXPECT_EQ(engine.type("QLIKE(NOSUCH, \"x\")"), "U");
  EXPECT_EQ(engine.type("QLIKE(NAME, \"x\") .AND. NOSUCH"), "U");
  EXPECT_EQ(engine.type("IIF(.F., QLIKE(NAME, \"x\"), 1)"), "N");
  // Still one after five probes, so the only call was the evaluation above.
  EXPECT_EQ(calls, 1);
  // Registered after a text naming it was compiled: found when evaluated.
  auto later = engine.compile("IS_IT_TAG(3)");
  EXPECT_THROW(engine.eval(later), RuntimeError);
  engine.registerFunction(
      "IS_IT_TAG", [](std::vector<Value>& args) { return Value::logic(args.size() == 1 && args[0].num() == 3); });
  // The same compiled object is used again without recompiling, so the name must be looked up at
  // each evaluation and the earlier failure must not stick.
  EXPECT_TRUE(engine.test(later));
}

}  // namespace
}  // namespace qd
