// The fuzz targets' inputs replayed under the sanitizers of the test build:
// every input kept in tests/fixtures/fuzz/<target>/ (the crashing inputs the
// fuzzers found, once fixed), the damaged-file corpus as the table target
// takes its input, and inputs made to push the expression engine's limits
// (deep nesting, huge texts, numbers past any width). Each must end in the
// platform's own errors at most: no crash, no sanitizer report, no other
// exception.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_replay_dbf.h"
#include "fuzz_replay_expr.h"
#include "fuzz_replay_mem.h"
#include "kept_inputs.h"
#include "support/damaged_tables.h"
#include "support/screen_script.h"

namespace qd::hardening {
namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, KeptTableInputs) {
  test::TempWorkDir dir;
  for (const fs::path& p : keptInputs("fuzz_dbf")) {
    SCOPED_TRACE(p.filename().string());
    EXPECT_NO_THROW(fuzzreplay::replayTableInput(bytesOf(p), dir.path() + "/T"));
  }
}

TEST(FuzzRegressions, KeptMemInputs) {
  test::TempWorkDir dir;
  for (const fs::path& p : keptInputs("fuzz_mem")) {
    SCOPED_TRACE(p.filename().string());
    EXPECT_NO_THROW(fuzzreplay::replayMemInput(bytesOf(p), dir.path() + "/F.MEM"));
  }
}

TEST(FuzzRegressions, KeptExpressionInputs) {
  test::TempWorkDir dir;
  const std::string table = fuzzreplay::writeExprFixtureTable(dir.path());
  for (const fs::path& p : keptInputs("fuzz_expr")) {
    SCOPED_TRACE(p.filename().string());
    EXPECT_NO_THROW(fuzzreplay::replayExprInput(bytesOf(p), table));
  }
}

// The damaged-file corpus, each table's .DBF and .DBT joined as the table
// target reads its input, and each cut short at every 37th byte.
TEST(FuzzRegressions, DamagedCorpusAsTableInputs) {
  for (const auto& c : test::damaged::cases()) {
    if (c.target == test::damaged::Target::Colors) continue;
    SCOPED_TRACE(c.name);
    test::TempWorkDir made;
    c.make(made.path());
    const std::string table = c.target == test::damaged::Target::FormLibrary ? "FORM" : "CUSTOMER";
    std::string input = test::damaged::readBytes(made.path() + "/" + table + ".DBF");
    if (fs::exists(made.path() + "/" + table + ".DBT"))
      input += std::string(
                   "\xFF\xFE"
                   "DBT") +
               test::damaged::readBytes(made.path() + "/" + table + ".DBT");
    test::TempWorkDir dir;
    for (std::size_t cut = input.size(); cut > 0; cut = cut > 37 ? cut - 37 : 0)
      EXPECT_NO_THROW(fuzzreplay::replayTableInput(std::string_view(input).substr(0, cut), dir.path() + "/T"));
  }
}

TEST(FuzzRegressions, ExpressionsAtTheEngineLimits) {
  test::TempWorkDir dir;
  const std::string table = fuzzreplay::writeExprFixtureTable(dir.path());
  for (const std::string& t : fuzzreplay::engineLimitTexts()) {
    SCOPED_TRACE(t.substr(0, 60));
    EXPECT_NO_THROW(fuzzreplay::replayExprInput(t, table));
  }
}

}  // namespace
}  // namespace qd::hardening
