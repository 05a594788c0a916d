// Two copies of the program in one directory adding forms at the same time,
// a few hundred each, from scripts in two child processes: every form of
// both is stored exactly once, whole, and the table layer and
// python3-dbfread read the same library. Once with the form library already
// there, once with both copies starting in an empty directory (both find no
// FORM.DBF and set out to create it).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "hardening_fixture.h"
#include "scripted_saves.h"
#include "support/data_table_guard.h"

namespace qd::hardening {
namespace {

constexpr int kFormsEach = 300;

void writeCustomerTable(const std::string& dir) {
  test::createTable(dir + "/CUSTOMER.DBF", {test::charField("NAME", 20), test::charField("CITY", 15)},
                    {{Value::chr("ANNA ADAMS"), Value::chr("DAYTON")}});
}

SaveScript formsScript(const std::string& prefix, int count) {
  SaveScript s;
  for (int n = 1; n <= count; ++n) s.saveForm(prefix + std::to_string(n));
  return s.quit();
}

void runTwoCopiesAndCheck(const std::string& dir, std::size_t formsBefore) {
  StartGate gate;
  ProgramChild a(dir, "CUSTOMER", formsScript("A", kFormsEach), &gate);
  ProgramChild b(dir, "CUSTOMER", formsScript("B", kFormsEach), &gate);
  ASSERT_TRUE(a.started() && b.started());
  gate.open();
  for (ProgramChild* copy : {&a, &b}) {
    const int code = copy->wait();
    const std::vector<std::string> notes = copy->notes();
    EXPECT_EQ(code, 0) << (notes.empty() ? "" : notes.back());
    EXPECT_EQ(notes.size(), static_cast<std::size_t>(kFormsEach)) << "saves confirmed";
  }

  std::vector<std::string> ours;
  try {
    ours = tableLayerRows(dir + "/FORM.DBF");
  } catch (const RuntimeError& e) {
    FAIL() << "QUILLDOC cannot read FORM.DBF: " << e.message();
  }
  EXPECT_EQ(dbfreadRows(dir + "/FORM.DBF"), ours) << "the two readers disagree";
  EXPECT_EQ(ours.size(), formsBefore + 2 * kFormsEach);
  int lost = 0;
  for (const char* prefix : {"A", "B"}) {
    for (int n = 1; n <= kFormsEach; ++n) {
      const std::string name = prefix + std::to_string(n);
      const std::string row = hexOf(name) + " " + hexOf(formText(name));
      const auto times = std::count(ours.begin(), ours.end(), row);
      if (times != 1) {
        ++lost;
        ADD_FAILURE() << "form " << name << " stored " << times << " times";
      }
      if (lost > 5) return;
    }
  }
}

TEST(TwoCopies, AddingFormsAtOnceToTheSameLibrary) {
  test::TempWorkDir dir;
  writeCustomerTable(dir.path());
  test::DataTableGuard dataTable(dir.path() + "/CUSTOMER.DBF");
  {
    ProgramChild first(dir.path(), "CUSTOMER", formsScript("FIRST", 1));
    ASSERT_EQ(first.wait(), 0);
  }
  runTwoCopiesAndCheck(dir.path(), 1);
  EXPECT_TRUE(dataTable.unchanged());
}

TEST(TwoCopies, BothStartingWhereThereIsNoLibraryYet) {
  test::TempWorkDir dir;
  writeCustomerTable(dir.path());
  test::DataTableGuard dataTable(dir.path() + "/CUSTOMER.DBF");
  runTwoCopiesAndCheck(dir.path(), 0);
  EXPECT_TRUE(dataTable.unchanged());
}

}  // namespace
}  // namespace qd::hardening
