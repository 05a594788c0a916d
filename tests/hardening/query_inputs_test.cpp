// What the fuzzers feed the expression engine and the table reader, fed to
// the query builder instead: every text as the query in force (counted and
// viewed), as a stored query (restored, then counted and viewed), and every
// damaged table as QUERIES.DBF (restored from and saved to). None of them
// may end the program: each road ends in a message or its own screen, and
// the builder's menu comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_replay_expr.h"
#include "kept_inputs.h"
#include "platform/console/keys.h"
#include "query_builder/query_builder.h"
#include "support/damaged_tables.h"
#include "support/screen_script.h"

namespace qd::hardening {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> filesIn(const fs::path& relative) {
  std::vector<std::string> out;
  for (const fs::path& p : filesUnder(relative)) out.push_back(bytesOf(p));
  return out;
}

// Builder menu items and the keys of one road: every road below takes one
// key after its item, whatever it finds (a message, the total, the view).
void item(HeadlessTerminal& t, int n) {
  t.feed(key::Home);
  for (int i = 1; i < n; ++i) t.feed(key::Down);
  t.feed(key::Enter);
}
constexpr int kCount = 3, kSave = 5, kRestore = 6, kView = 8, kQuit = 9;

class QueryInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    fuzzreplay::writeExprFixtureTable(run.dir.path());
    run.rt.areas.select(1);
    run.rt.areas.use("CUSTOMER.DBF");
  }
  // Runs the builder over the keys; it must come back to its menu and end
  // through Quit, every key used.
  void builder(const std::function<void(HeadlessTerminal&)>& keys) {
    keys(run.term);
    item(run.term, kQuit);
    EXPECT_NO_THROW(query(run.rt));
    EXPECT_EQ(run.term.pending(), 0u);
    EXPECT_EQ(run.rt.areas.current(), 1);
  }
  void countAndView(HeadlessTerminal& t) {
    item(t, kCount);
    t.feed(key::Enter);
    item(t, kView);
    t.feed('q');
  }

  test::HeadlessRun run;
};

std::vector<std::string> queryTexts() {
  std::vector<std::string> texts = fuzzreplay::engineLimitTexts();
  for (const std::string& t : filesIn(fs::path("fuzz") / "corpus" / "fuzz_expr")) texts.push_back(t);
  for (const std::string& t : filesIn(fs::path("tests") / "fixtures" / "fuzz" / "fuzz_expr")) texts.push_back(t);
  for (const char* t : {"NAME", "AMOUNT+1", "DUE", "QLIKE(NAME,\"E\")+1>0", "IS_IT_TAG(RECNO())", "NOTES",
                        "IIF(RECNO()=2,NAME,.T.)", "(NOSUCH=1)"})
    texts.push_back(t);
  return texts;
}

TEST_F(QueryInputs, NoQueryTextEndsTheProgram) {
  for (const std::string& text : queryTexts()) {
    SCOPED_TRACE(text.substr(0, 60));
    run.rt.vars.declarePublic("QUERY_EXP") = Value::chr(text);
    builder([&](HeadlessTerminal& t) { countAndView(t); });
  }
}

TEST_F(QueryInputs, NoStoredQueryEndsTheProgram) {
  for (std::string text : queryTexts()) {
    SCOPED_TRACE(text.substr(0, 60));
    text.resize(std::min<std::size_t>(text.size(), 220));
    std::filesystem::remove("QUERIES.DBF");
    test::createTable("QUERIES.DBF",
                      {test::charField("DBF", 12), test::charField("DES", 30), test::charField("FQUERY", 220)},
                      {{Value::chr("CUSTOMER"), Value::chr("FUZZ"), Value::chr(text)}});
    run.rt.vars.declarePublic("QUERY_EXP") = Value::chr("  (PAID)");
    builder([&](HeadlessTerminal& t) {
      item(t, kRestore);
      t.feed(key::Enter);  // the one stored query
      t.feed(key::Esc);    // its refusal, or nothing on the menu
      countAndView(t);
    });
  }
}

TEST_F(QueryInputs, NoQueriesTableEndsTheProgram) {
  // The damaged-file corpus (each damaged table cut short at every 37th
  // byte) and the table fuzzer's kept inputs, each as QUERIES.DBF.
  std::vector<std::string> stores;
  for (const auto& c : test::damaged::cases()) {
    if (c.target == test::damaged::Target::Colors) continue;
    test::TempWorkDir made;
    c.make(made.path());
    const std::string table = c.target == test::damaged::Target::FormLibrary ? "FORM" : "CUSTOMER";
    const std::string bytes = test::damaged::readBytes(made.path() + "/" + table + ".DBF");
    for (std::size_t cut = bytes.size(); cut > 0; cut = cut > 37 ? cut - 37 : 0) stores.push_back(bytes.substr(0, cut));
  }
  for (const std::string& input : filesIn(fs::path("tests") / "fixtures" / "fuzz" / "fuzz_dbf"))
    stores.push_back(input.substr(0, input.find("\xFF\xFE"
                                                "DBT")));
  for (const std::string& store : stores) {
    SCOPED_TRACE(store.size());
    test::damaged::writeBytes("QUERIES.DBF", store);
    run.rt.vars.declarePublic("QUERY_EXP") = Value::chr("  (PAID)");
    // Restore and Save each end in one key: a message, the pick (Esc) or
    // the description (Esc, nothing stored).
    builder([&](HeadlessTerminal& t) {
      item(t, kRestore);
      t.feed(key::Esc);
      item(t, kSave);
      t.feed(key::Esc);
    });
    EXPECT_EQ(run.rt.vars.find("QUERY_EXP")->str(), "  (PAID)");
  }
}

}  // namespace
}  // namespace qd::hardening
