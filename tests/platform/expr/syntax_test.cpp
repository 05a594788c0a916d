// Lexing and parsing: literals, names, aliases, what is refused, and texts
// that must fail cleanly rather than crash.
#include "engine_fixture.h"

namespace qd {
namespace {

// Texts go in by three routes: run displays a value, compile throws ExpressionError for a text it
// refuses, and type answers with a code instead of throwing, "UE" for a refused text and "U" for a
// name it can't resolve. The first tests cover what the parser accepts and refuses, the later ones
// how names are resolved and how a compiled expression is used again after its variables change.
TEST_F(EngineTest, Literals) {
  struct Case {
    // Inside one kind of delimiter the other kinds are plain characters. Leading zeros don't widen
    // a number, and bytes above 0x7F come through unchanged.
    const char* text;
    const char* want;
  } cases[] = {
      {"\"dq\"", "dq"},
      {"'sq'", "sq"},
      {"[br]", "br"},
      {"'a\"b'", "a\"b"},
      {"[it's]", "it's"},
      {".5", "         0.5"},
      {"007", "         7"},
      {".T.", ".T."},
      {".f.", ".F."},
      {".Y.", ".T."},
      {".N.", ".F."},
      {"\"\xAE\xAF\"", "\xAE\xAF"},
      {"  \t1\r\n", "         1"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.want) << c.text;
}

TEST_F(EngineTest, SyntaxErrors) {
  // Wrong argument counts for IIF and UPPER belong here because they are refused at compile time,
  // before anything is evaluated.
  const char* bad[] = {"",           "1 +",
                       "(1",         "1)",
                       "\"open",     "[open",
                       "1 2",        "x := 1",
                       "&x",         "a->",
                       "m->(1)",     ".X.",
                       "1.",         "f(1",
                       "{1,2}",      "a[1",
                       "@",          "\x1A",
                       "5->x",       "IIF(.T., 1)",
                       "UPPER()",    "UPPER(\"a\", \"b\")",
                       "field->(1)", "\x80"};
  for (const char* t : bad) {
    try {
      engine.compile(t);
      // ADD_FAILURE lets the loop go on to the remaining texts, where FAIL would leave the test.
      ADD_FAILURE() << "compiled: " << t;
    } catch (const ExpressionError&) {
    }
    EXPECT_EQ(engine.type(t), "UE") << t;
  }
}

TEST_F(EngineTest, DeepOrLongTextsFailCleanly) {
  std::string deep(5000, '(');
  deep += "1" + std::string(5000, ')');
  EXPECT_EQ(engine.type(deep), "UE");
  std::string nots(5000, '!');
  EXPECT_EQ(engine.type(nots + ".T."), "UE");
  vars.assign("N", Value::integer(1));
  // A variable can't be folded, so this chain stays 5000 additions long and is refused; the one of
  // 100 below is accepted and adds up 101 ones.
  std::string chain = "N";
  for (int i = 0; i < 5000; ++i) chain += "+N";
  EXPECT_EQ(engine.type(chain), "UE");
  std::string fine = "N";
  for (int i = 0; i < 100; ++i) fine += "+N";
  EXPECT_EQ(run("STR(" + fine + ")"), "       101");
  std::string folded = "1";
  for (int i = 0; i < 5000; ++i) folded += "+1";  // constants fold as they are read
  EXPECT_EQ(run("STR(" + folded + ")"), "      5001");
  // These compile, and fail only when evaluated, at 80,000 and 70,000 bytes.
  EXPECT_EQ(errorOf("REPLICATE(\"ab\", 40000)"), "String overflow");
  EXPECT_EQ(errorOf("SPACE(70000)"), "String overflow");
}

TEST_F(EngineTest, VariablesByName) {
  vars.assign("CITY", Value::chr("BOSTON    "));
  vars.assign("LONGNAME12", Value::integer(3));
  // Elements count from 1, so 0 and 4 are both out of bounds.
  vars.assign("TAG", Value::array(3));
  *vars.find("TAG")->at(2) = Value::integer(42);
  EXPECT_EQ(run("city"), "BOSTON    ");
  EXPECT_EQ(run("m->city"), "BOSTON    ");
  EXPECT_EQ(run("MEMVAR->City"), "BOSTON    ");
  EXPECT_EQ(run("LONGNAME123"), "         3");  // 10 significant characters
  EXPECT_EQ(run("TAG[2]"), "        42");
  EXPECT_EQ(run("m->tag[2] + 1"), "        43");
  EXPECT_EQ(errorOf("TAG[4]"), "Bound error: array access");
  EXPECT_EQ(errorOf("TAG[0]"), "Bound error: array access");
  EXPECT_EQ(errorOf("CITY[1]"), "Type mismatch");
  // Caught by hand to look inside the exception: the name is reported in upper case and without
  // its m-> prefix.
  try {
    engine.eval("m->nosuch");
    FAIL();
  } catch (const UndefinedNameError& e) {
    EXPECT_EQ(e.detail(), "NOSUCH");
    EXPECT_EQ(e.rest(), "Variable not found NOSUCH");
  }
  EXPECT_THROW(engine.eval("nosuch"), UndefinedNameError);
  EXPECT_EQ(engine.type("field->city"), "U");  // no field of that name: no fallback
}

TEST_F(EngineTest, CompiledOnceEvaluatedMany) {
  vars.assign("N", Value::integer(0));
  // The compiled form refers to N and doesn't keep its value: with N at 4 the same object gives 9.
  auto c = engine.compile("N * 2 + 1");
  for (int i = 0; i < 5; ++i) {
    *vars.find("N") = Value::integer(i);
    EXPECT_EQ(engine.eval(c).num(), i * 2 + 1);
  }
  // The loop left N at 4, so this is true until N is set to 1.
  auto t = engine.compile("N > 3");
  EXPECT_TRUE(engine.test(t));
  *vars.find("N") = Value::integer(1);
  EXPECT_FALSE(engine.test(t));
}

}  // namespace
}  // namespace qd
