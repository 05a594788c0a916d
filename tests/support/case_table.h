// Tables of test cases: each case carries a name (a `name` member, or the
// case is a name itself), and a failure in a parameterised test or in a loop
// over an array of cases is reported under it.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace qd::test {

// A case's name as gtest takes it for a test: letters and digits kept,
// anything else '_' ("xterm-256color" -> "xterm_256color").
inline std::string caseTestName(std::string_view name) {
  std::string n;
  for (const char ch : name) n.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
  return n;
}

template <typename Case>
std::string caseLabel(const Case& c, std::size_t index) {
  if constexpr (requires { std::string_view(c.name); }) {
    return std::string(c.name);
  } else if constexpr (requires { std::string_view(c); }) {
    return std::string(c);
  } else {
    return "case " + std::to_string(index + 1);
  }
}

// The name generator of INSTANTIATE_TEST_SUITE_P over such cases.
struct CaseName {
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return caseTestName(caseLabel(info.param, info.index));
  }
};

// Runs check on every case, each under a trace that names it (by its name,
// else by its place in the table, from 1).
template <typename Cases, typename Check>
void forEachCase(const Cases& cases, Check&& check) {
  std::size_t index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(caseLabel(c, index++));
    check(c);
  }
}

}  // namespace qd::test
