// Crash safety: the program, saving new forms, an edited form and a query
// from a script in a child process, is killed with SIGKILL at random moments, again and again in
// one directory. After every kill FORM.DBF/FORM.DBT and QUERIES.DBF must
// open in the table layer and in python3-dbfread, both must read the same
// records, every save confirmed before the kill must be there whole, none
// twice, and the next run of the program must go on from there. The data
// table is never written.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "hardening_fixture.h"
#include "scripted_saves.h"
#include "support/data_table_guard.h"

namespace qd::hardening {
namespace {

using Clock = std::chrono::steady_clock;

void writeCustomerTable(const std::string& dir) {
  test::createTable(dir + "/CUSTOMER.DBF",
                    {test::charField("NAME", 20), test::charField("CITY", 15), test::memoField("NOTES")},
                    {{Value::chr("ANNA ADAMS"), Value::chr("DAYTON"), Value::memo("first")},
                     {Value::chr("BOB BAKER"), Value::chr("AKRON"), Value::memo("")}});
}

// A session's script: `forms` forms named <prefix>-<n>, the second one
// edited right after it is saved and followed by a query named Q<prefix>,
// then Quit.
SaveScript sessionScript(const std::string& prefix, int forms) {
  SaveScript s;
  for (int n = 1; n <= forms; ++n) {
    s.saveForm(prefix + "-" + std::to_string(n));
    if (n == 2) s.editCurrentForm(prefix + "-" + std::to_string(n)).saveQuery("Q" + prefix);
  }
  return s.quit();
}

// The saves a session confirmed, added to those of the sessions before.
struct Confirmed {
  std::vector<std::string> forms, edited, queries;
  void take(const std::vector<std::string>& notes) {
    for (const std::string& note : notes) {
      if (note.rfind("form ", 0) == 0) forms.push_back(note.substr(5));
      if (note.rfind("edited ", 0) == 0) edited.push_back(note.substr(7));
      if (note.rfind("query ", 0) == 0) queries.push_back(note.substr(6));
    }
  }
  bool wasEdited(const std::string& name) const {
    return std::find(edited.begin(), edited.end(), name) != edited.end();
  }
};

// "" when both readers read the same records, else the first difference.
// An append writes the whole record (its memo first) as a deleted one
// before the header count that takes it in, and makes it live after;
// python3-dbfread reads records up to the end mark rather than the count,
// so a kill between the first two writes leaves it one deleted record more,
// the save in flight, which the next append writes over. That one is
// allowed at the end of its list (the deleted records come last).
std::string readersDiffer(std::vector<std::string> theirs, const std::vector<std::string>& ours) {
  if (theirs.size() == ours.size() + 1) theirs.pop_back();
  for (std::size_t i = 0; i < std::max(theirs.size(), ours.size()); ++i) {
    const std::string a = i < theirs.size() ? theirs[i] : "<none>", b = i < ours.size() ? ours[i] : "<none>";
    if (a != b) return "record " + std::to_string(i + 1) + ": dbfread " + a + ", QUILLDOC " + b;
  }
  return "";
}

// What a directory's tables hold, by both readers, checked against the saves
// confirmed so far.
void expectTablesSound(const std::string& dir, const Confirmed& saved, const std::string& when) {
  const std::vector<std::string>& forms = saved.forms;
  const std::vector<std::string>& queries = saved.queries;
  SCOPED_TRACE(when);
  const std::string formDbf = dir + "/FORM.DBF", queriesDbf = dir + "/QUERIES.DBF";
  if (forms.empty() && !std::filesystem::exists(formDbf)) return;
  std::vector<std::string> ours;
  try {
    ours = tableLayerRows(formDbf);
  } catch (const RuntimeError& e) {
    FAIL() << "QUILLDOC cannot read FORM.DBF: " << e.message();
  }
  EXPECT_EQ(readersDiffer(dbfreadRows(formDbf), ours), "") << "the two readers disagree on FORM.DBF";
  // A confirmed form is there once, with its text; an edit confirmed shows,
  // one in flight may or may not.
  for (const std::string& name : forms) {
    const std::string original = hexOf(name) + " " + hexOf(formText(name));
    const std::string edited = hexOf(name) + " " + hexOf(editedFormText(name));
    const auto asSaved = std::count(ours.begin(), ours.end(), original);
    const auto asEdited = std::count(ours.begin(), ours.end(), edited);
    if (saved.wasEdited(name)) EXPECT_EQ(asEdited, 1) << "form " << name << " lost its edit, or was doubled";
    else EXPECT_EQ(asSaved + asEdited, 1) << "form " << name << " lost or doubled";
  }
  if (queries.empty() && !std::filesystem::exists(queriesDbf)) return;
  std::vector<std::string> stored;
  try {
    stored = tableLayerRows(queriesDbf);
  } catch (const RuntimeError& e) {
    FAIL() << "QUILLDOC cannot read QUERIES.DBF: " << e.message();
  }
  EXPECT_EQ(readersDiffer(dbfreadRows(queriesDbf), stored), "") << "the two readers disagree on QUERIES.DBF";
  for (const std::string& name : queries) {
    const std::string row = hexOf("CUSTOMER") + " " + hexOf(name) + " " + hexOf("(CITY=\"" + name + "\")");
    EXPECT_EQ(std::count(stored.begin(), stored.end(), row), 1)
        << "query " << name << " lost or doubled: " << ::testing::PrintToString(stored);
  }
}

TEST(CrashSafety, KilledAtRandomMomentsWhileSavingFormsAndQueries) {
  test::TempWorkDir dir;
  writeCustomerTable(dir.path());
  test::DataTableGuard dataTable(dir.path() + "/CUSTOMER.DBF");

  // How long a whole session takes here, in a directory of its own that
  // already holds the form library and the query store.
  // The quickest of two sessions after the first (which creates them).
  double sessionMs = 1e300;
  {
    test::TempWorkDir probe;
    writeCustomerTable(probe.path());
    for (const char* prefix : {"P", "R", "T"}) {
      const auto t0 = Clock::now();
      ProgramChild child(probe.path(), "CUSTOMER", sessionScript(prefix, 4));
      ASSERT_TRUE(child.started());
      ASSERT_EQ(child.wait(), 0) << "an unkilled session must end normally";
      if (*prefix != 'P')
        sessionMs = std::min(sessionMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      ASSERT_EQ(child.notes().size(), 6u);
    }
  }

  std::mt19937 random(20240615);
  std::uniform_real_distribution<double> when(0.0, sessionMs);
  Confirmed saved;  // the saves confirmed so far
  int killedMidway = 0;
  constexpr int kSessions = 30;
  for (int session = 1; session <= kSessions; ++session) {
    const std::string prefix = "S" + std::to_string(session);
    const double delayMs = when(random);
    ProgramChild child(dir.path(), "CUSTOMER", sessionScript(prefix, 4));
    ASSERT_TRUE(child.started());
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delayMs));
    child.kill9();
    const int status = child.wait();
    if (status == -SIGKILL) ++killedMidway;
    else EXPECT_EQ(status, 0) << "session " << session;
    saved.take(child.notes());
    expectTablesSound(dir.path(), saved,
                      "after session " + std::to_string(session) + " killed at " + std::to_string(delayMs) + " ms");
    if (HasFailure()) break;
  }
  EXPECT_GT(killedMidway, kSessions / 4) << "sessions must be killed while they work";
  EXPECT_FALSE(saved.forms.empty());
  RecordProperty("sessions_killed_midway", killedMidway);
  RecordProperty("forms_confirmed", static_cast<int>(saved.forms.size()));
  RecordProperty("edits_confirmed", static_cast<int>(saved.edited.size()));
  RecordProperty("queries_confirmed", static_cast<int>(saved.queries.size()));

  // A last, unkilled session goes on from what the kills left.
  ProgramChild last(dir.path(), "CUSTOMER", sessionScript("LAST", 2));
  ASSERT_EQ(last.wait(), 0);
  saved.take(last.notes());
  expectTablesSound(dir.path(), saved, "after the last session");
  EXPECT_TRUE(dataTable.unchanged());
}

}  // namespace
}  // namespace qd::hardening
