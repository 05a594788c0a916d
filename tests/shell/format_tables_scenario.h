// The whole program over tables other programs wrote: python3-dbf writes the
// tables of tests/interop/format_fixtures.py into the scenario's directory
// (the test is skipped where python3-dbf or python3-dbfread is missing), and
// a print run of the first form of the library goes to OUT.TXT.
#pragma once

#include <gtest/gtest.h>

#include "interop/interop_util.h"
#include "shell_fixture.h"
#include "support/required_tool.h"

namespace qd::shelltest {

class FormatTablesScenario : public ShellScenario {
 protected:
  void SetUp() override {
    ShellScenario::SetUp();
    QD_REQUIRE_TOOL(pythonHas("dbf") && pythonHas("dbfread"), "python3-dbf and python3-dbfread");
    const RunResult r = qd::run(std::string(kPython) + " " + QD_SOURCE_DIR + "/tests/interop/format_fixtures.py .");
    ASSERT_EQ(r.status, 0) << r.out;
    dbfread_ = r.out;
  }
  // Prints the first form for `records` records of `table` to OUT.TXT and
  // returns it; the table is not touched.
  std::string printAll(const std::string& table, int records) {
    keys({'S', key::Enter, 'O', 'P'});
    typeText(std::to_string(records));
    keys({key::Enter});
    typeText("out");
    keys({key::Enter, 'Q', ' '});
    const auto before = stampOf(table + ".DBF");
    const Outcome o = run({table});
    EXPECT_EQ(o.code, 0) << o.farewell;
    EXPECT_TRUE(stampOf(table + ".DBF") == before) << "the table was written";
    return readFile("OUT.TXT");
  }

  // The tables as python3-dbfread reads them, one line per field:
  // FILE <tab> record <tab> field <tab> value (a text as the hex of its UTF-8).
  std::string dbfread_;
};

}  // namespace qd::shelltest
