// The name gtest shows for a test run once per terminal type: the type
// with '-' as '_' ("xterm-256color" -> "xterm_256color").
#pragma once

#include <algorithm>
#include <string>

namespace qd::test {

struct TerminalTypeName {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& p) const {
    std::string n = p.param;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
  }
};

}  // namespace qd::test
