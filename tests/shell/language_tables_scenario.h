// The whole program over the tables of several languages that
// tests/support/language_tables.py writes with python3-dbf into the
// scenario's directory: RU (Windows-1251), DOS866, PL (1250), GR (1253), WE
// (1252), and GDAL_RU and LO_UTF8 with language byte 0 and a .cpg file.
#pragma once

#include <gtest/gtest.h>

#include "interop/interop_util.h"
#include "shell_fixture.h"
#include "support/required_tool.h"

namespace qd::shelltest {

class LanguageTablesScenario : public ShellScenario {
 protected:
  void SetUp() override {
    ShellScenario::SetUp();
    QD_REQUIRE_TOOL(pythonHas("dbf"), "python3-dbf");
    const RunResult r = qd::run(std::string(kPython) + " " + QD_SOURCE_DIR + "/tests/support/language_tables.py .");
    ASSERT_EQ(r.status, 0) << r.out;
  }
};

}  // namespace qd::shelltest
