// One input of the expression fuzz target (fuzz/fuzz_expr.cpp), also
// replayed by the regression tests: the text is probed (TYPE), compiled and
// evaluated, as a value and as a condition, on each record of a small table
// (area 1, alias CUSTOMER, every field type; the last evaluation on the
// blank record at end of table), with a few variables and the program's
// own functions QLIKE and IS_IT_TAG registered (QLIKE with its meaning, a
// Soundex test the engine may work out on the record bytes), as query texts
// and placeholders are evaluated. The platform's run-time errors are the
// expected outcome; anything else escapes. A condition's fast test must
// agree with the plain evaluation of its tree (eval), record by record.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/errors.h"
#include "platform/expr/expr_engine.h"
#include "platform/memvar/memvars.h"
#include "platform/table/work_areas.h"
#include "query/query_functions.h"
#include "tagging/tag_browser.h"

namespace qd::fuzzreplay {

// Writes dir/CUSTOMER.DBF (and .DBT) and returns its path.
inline std::string writeExprFixtureTable(const std::string& dir) {
  auto field = [](const char* name, char type, int len, int dec = 0) {
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.len = len;
    f.dec = dec;
    return f;
  };
  const std::string p = dir + "/CUSTOMER.DBF";
  Table::create(p, {field("NAME", 'C', 20), field("CITY", 'C', 15), field("AMOUNT", 'N', 10, 2), field("DUE", 'D', 8),
                    field("PAID", 'L', 1), field("NOTES", 'M', 10)});
  auto t = Table::open(p, OpenMode::ReadWrite);
  t->append({{0, Value::chr("John Smith")},
             {1, Value::chr("Boston")},
             {2, Value::num(25000.5, 10, 2)},
             {3, Value::date(2447892)},
             {4, Value::logic(true)},
             {5, Value::memo("A note.")}});
  t->append({{0, Value::chr("Mary Jones")}, {2, Value::num(-12.25, 10, 2)}});
  t->append({{0, Value::chr("  smith,\tjohn")},
             {1, Value::chr("boston")},
             {2, Value::num(0.5, 10, 2)},
             {3, Value::date(2447951)},
             {4, Value::logic(false)}});
  return p;
}

// Texts made to push the expression engine's limits (deep nesting, huge
// texts, numbers past any width), replayed beside the fuzzers' findings.
inline std::vector<std::string> engineLimitTexts() {
  return {
      std::string(4000, '(') + "1" + std::string(4000, ')'),
      std::string(4000, '-') + "1",
      std::string(4000, '!') + ".T.",
      std::string(2000, '(') + "NAME" + std::string(1000, ')'),
      "REPLICATE(\"x\",2000000000)",
      "REPLICATE(REPLICATE(\"xy\",60000),60000)",
      "SPACE(1E18)",
      "SPACE(-5)+SUBSTR(NAME,-3,-4)+LEFT(NAME,1E10)",
      "STR(1E300,250,200)+STR(-1E300)+STR(AMOUNT,0,0)",
      "TRANSFORM(1E300,\"@!\")+TRANSFORM(AMOUNT,REPLICATE(\"9\",300))",
      "CTOD(\"99/99/9999\")+1E9",
      "DTOC(DUE+2000000000)+DTOS(DUE-2000000000)",
      "ROUND(1E308*10,-400)+INT(-1E308*10)+1/0+VAL(\"1E400\")",
      "CUSTOMER->(CUSTOMER->(CUSTOMER->NAME))+CUSTOMER->NOTES",
      "ASCAN(TAG,2,1E10,-1E10)+ASCAN(TAG,\"x\",0,0)",
      "QLIKE(NAME)+QLIKE()+QLIKE(NAME,NAME,NAME)",
      "m->m->m->NAME",
      std::string("\"") + std::string(3000, '\xAE') + "\"",
      "IIF(.T.,IIF(.F.,1,\"a\"),DATE())",
  };
}

inline void replayExprInput(std::string_view text, const std::string& tablePath) {
  WorkAreas areas;
  MemVars vars;
  areas.use(tablePath);
  areas.table()->goTop();
  vars.assign("NAME", Value::chr("JOHN SMITH  "));
  vars.assign("TOTAL", Value::num(25000.5, 10, 2));
  vars.assign("START", Value::date(2447892));
  vars.assign("FLAG", Value::logic(true));
  vars.assign("QUERY_EXP", Value::chr("  (CITY=\"Boston\")"));
  Value tag = Value::array(3);
  *tag.at(1) = Value::integer(2);
  vars.assign("TAG", tag);
  ExprEngine engine(areas, vars);
  // The program's own functions, as the builder and the tag browser register
  // them (IS_IT_TAG over the TAG array).
  engine.registerFunction("QLIKE", qlikeFunction(), ProgramMeaning::SameSoundex);
  const std::shared_ptr<ArrayData> tags = tag.arr();
  engine.registerFunction("IS_IT_TAG", isItTagFunction(*tags));
  (void)engine.type(text);
  CompiledRef c;
  try {
    c = engine.compile(text);
  } catch (const RuntimeError&) {
    return;
  }
  // Records 1 to 3 and the blank one after them; evaluated as a value, and
  // as a condition (a count's and a locate's own, faster path): when both
  // give a logical they must agree.
  for (int i = 0; i < 4; ++i) {
    std::optional<bool> plain, fast;
    try {
      const Value v = engine.eval(c);
      if (v.isLogic()) plain = v.logic();
    } catch (const RuntimeError&) {
    }
    try {
      fast = engine.test(c);
    } catch (const RuntimeError&) {
    }
    if (plain && fast && *plain != *fast) throw std::logic_error("the fast test disagrees with the evaluation");
    areas.table()->skip(1);
  }
  // A condition on record bytes alone is also tested over the records where
  // the table holds them (a count's way): it must agree with the record by
  // record test, or the input is a finding.
  Table& t = *areas.table();
  t.goTop();
  bool bytesOnly = false;
  try {
    bytesOnly = engine.testsRecordBytes(*c);
  } catch (const RuntimeError&) {
  }
  if (!bytesOnly || t.eof()) return;
  const Table::RecordRun run = t.heldRecords();
  std::vector<unsigned char> matched(run.count);
  engine.testRecords(*c, run.first, run.count, run.recordLen, matched.data());
  for (std::uint32_t i = 0; i < run.count; ++i) {
    t.goTo(run.recNo + i);
    bool one = false;
    try {
      one = engine.test(c);
    } catch (const RuntimeError&) {
      continue;
    }
    if (one != (matched[i] == 1)) throw std::logic_error("window test disagrees with the record test");
  }
  std::uint32_t all = 0;
  for (unsigned char m : matched) all += m;
  if (engine.countRecords(*c, run.first, run.count, run.recordLen) != all)
    throw std::logic_error("window count disagrees with the window test");
}

}  // namespace qd::fuzzreplay
