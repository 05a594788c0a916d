// Fuzz target: compiling, probing and evaluating an expression text against a
// few variables (no table open). Errors of the platform are expected; crashes,
// hangs and sanitizer reports are findings.
#include <cstdint>
#include <string_view>

#include "platform/core/errors.h"
#include "platform/expr/expr_engine.h"
#include "platform/memvar/memvars.h"
#include "platform/table/work_areas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  qd::WorkAreas areas;
  qd::MemVars vars;
  vars.assign("NAME", qd::Value::chr("JOHN SMITH  "));
  vars.assign("AMOUNT", qd::Value::num(25000.5, 10, 2));
  vars.assign("DUE", qd::Value::date(2447892));
  vars.assign("PAID", qd::Value::logic(true));
  qd::Value tag = qd::Value::array(3);
  *tag.at(1) = qd::Value::integer(2);
  vars.assign("TAG", tag);
  qd::ExprEngine engine(areas, vars);
  (void)engine.type(text);
  try {
    auto c = engine.compile(text);
    (void)engine.eval(c);
  } catch (const qd::RuntimeError&) {
  }
  return 0;
}
