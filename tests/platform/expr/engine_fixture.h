// A small test fixture: an engine over empty work areas and a few variables,
// with helpers that evaluate a text to its display form.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/errors.h"
#include "platform/expr/expr_engine.h"
#include "platform/memvar/memvars.h"
#include "platform/table/work_areas.h"
#include "platform/value/dates.h"
#include "platform/value/numbers.h"

namespace qd {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine(areas, vars) {}

  // The value as a test reads it: texts as they are, numbers as STR() shows
  // them, dates as DTOC(), logicals .T./.F., NIL as NIL.
  static std::string show(const Value& v) {
    switch (v.kind()) {
      case Kind::Char:
      case Kind::Memo: return v.str();
      case Kind::Num: return strOf(v);
      case Kind::Date: return dtoc(v.day());
      case Kind::Logic: return v.logic() ? ".T." : ".F.";
      case Kind::Array: return "{array}";
      case Kind::Undef: return "NIL";
    }
    return "?";
  }
  std::string run(const std::string& text) { return show(engine.eval(text)); }
  // The description of the error evaluating text raises, "" when none.
  std::string errorOf(const std::string& text) {
    try {
      engine.eval(text);
    } catch (const RuntimeError& e) {
      return e.description();
    }
    return "";
  }

  // The count of the current table's records cond holds for, each record
  // tested in turn.
  std::uint32_t oneByOne(const CompiledRef& c) {
    std::uint32_t n = 0;
    Table* t = areas.table();
    for (t->goTop(); !t->eof(); t->skip()) n += engine.test(c);
    return n;
  }

  WorkAreas areas;
  MemVars vars;
  ExprEngine engine;
};

}  // namespace qd
