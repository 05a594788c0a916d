// Saving, restoring and editing queries (QUERIES.DBF), driven by keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "query_fixture.h"
#include "support/case_table.h"
#include "support/damaged_tables.h"
#include "support/file_bytes.h"

namespace qd::test {
namespace {

// Rows of the builder's menu, counted from 1 as Keys::menu counts them: kRestore = 6 sends Home,
// five Downs and Enter. If the menu gains or loses a row above these, the scripts act on another
// item without any compile error.
constexpr int kSave = 5, kRestore = 6, kEdit = 7;

struct StoredRow {
  std::string dbf, des, fquery;
};

// Opens the store directly, not through a work area, so reading it cannot disturb the areas the
// tests check. Fields are read by position, in the order writeStore lays them out, and come back
// at full field width; that is why the expectations compare with padded().
std::vector<StoredRow> readStore() {
  std::vector<StoredRow> rows;
  std::unique_ptr<Table> t = Table::open("QUERIES.DBF", OpenMode::ReadOnly);
  for (t->goTop(); !t->eof(); t->skip(1)) rows.push_back({t->value(0).str(), t->value(1).str(), t->value(2).str()});
  return rows;
}

std::string fileBytes(const std::string& path) { return test::readFile(path); }

// Puts a new store in place with the rows given, whatever file was there before; the damage test
// relies on this to start each round from a sound one.
void writeStore(const std::vector<StoredRow>& rows) {
  std::vector<std::vector<Value>> values;
  for (const StoredRow& r : rows) values.push_back({Value::chr(r.dbf), Value::chr(r.des), Value::chr(r.fquery)});
  createTable("QUERIES.DBF", {charField("DBF", 12), charField("DES", 30), charField("FQUERY", 220)}, values);
}

// Two saves in one run: the first finds no store and creates it, the second appends to it. The
// descriptions are typed in lower case and stored in capitals.
TEST_F(QueryTest, SaveAppendsRowsWithAliasDescriptionAndText) {
  setQueryExp("  (CITY=\"Boston\")");
  runQuery(Keys().menu(kSave).text("boston people").enter().menu(kSave).text("again").enter().quit());
  const std::vector<StoredRow> rows = readStore();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].dbf, padded("PEOPLE", 12));
  EXPECT_EQ(rows[0].des, padded("BOSTON PEOPLE", 30));
  EXPECT_EQ(rows[0].fquery, padded("  (CITY=\"Boston\")", 220));  // the two leading blanks kept
  EXPECT_EQ(rows[1].des, padded("AGAIN", 30));
  // Saving needs the store open for a while; the user's own work area must be the selected one
  // again afterwards.
  EXPECT_EQ(run.rt.areas.current(), 1);
  EXPECT_EQ(run.rt.areas.areaOf("QUERIES"), 0) << "the store is closed again";
}

// The store is created before the description is asked, so giving none leaves a file with no rows.
// The script has no key for a message: runQuery fails on keys left over, so none may be expected
// here.
TEST_F(QueryTest, SaveWithBlankDescriptionWritesNothingButCreatesTheStore) {
  setQueryExp("  (PAID)");
  runQuery(Keys().menu(kSave).enter().quit());
  ASSERT_TRUE(std::filesystem::exists("QUERIES.DBF"));
  EXPECT_TRUE(readStore().empty());
}

// PEOPLES counts because it begins with PEOPLE, and "people" because case is ignored. The pick
// list numbers only the rows offered: item 2 is SECOND, the third record of the store.
TEST_F(QueryTest, RestoreOffersOnlyRowsWhoseAliasBeginsWithTheCurrentOne) {
  writeStore({{"PEOPLES", "FIRST", "  (PAID)"},
              {"OTHER", "NOT MINE", "(X=1)"},
              {"people", "SECOND", "  (CITY=\"Boston\")"},
              {"PEOPLE", "THIRD", "(AMOUNT>0.00)"}});
  const std::string result = runQuery(Keys().menu(kRestore).choose(2).quit());
  EXPECT_EQ(result, "(CITY=\"Boston\")");  // without the leading blanks
  EXPECT_TRUE(run.term.sawText("[Select Query]"));
  EXPECT_TRUE(run.term.sawText("FIRST"));
  EXPECT_TRUE(run.term.sawText("THIRD"));
  EXPECT_FALSE(run.term.sawText("NOT MINE"));
  EXPECT_EQ(run.rt.areas.areaOf("QUERIES"), 0);
  EXPECT_EQ(run.rt.areas.current(), 1);
}

struct RestoreCase {
  std::string name;
  std::string stored;
  bool accepted;
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class QueryRestore : public QueryTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(QueryRestore, AppliesTheValidityProbe) {
  writeStore({{"PEOPLE", "ONLY", GetParam().stored}});
  setQueryExp("  (PAID)");
  Keys keys = Keys().menu(kRestore).choose(1);
  // A refusal waits for a key. Without this Enter the End and Enter of quit() would meet the
  // message instead of the menu.
  if (!GetParam().accepted) keys.enter();  // the message
  const std::string result = runQuery(keys.quit());
  if (GetParam().accepted) {
    // The expected text starts at the first character that is no blank: position 2 for the Qlike
    // case, 0 for Typed.
    EXPECT_EQ(result, GetParam().stored.substr(GetParam().stored.find_first_not_of(' ')));
  } else {
    EXPECT_EQ(result, "  (PAID)");
    EXPECT_TRUE(run.term.sawText("That query doesn't seem to match this database"));
  }
}

// The probe types a QLIKE text as undetermined ("UI"), which is accepted; an unknown field ("U")
// and a missing parenthesis ("UE") are both refused, with the same message.
INSTANTIATE_TEST_SUITE_P(Store, QueryRestore,
                         ::testing::Values(RestoreCase{"Qlike", "  (QLIKE(NAME,\"Smith\"))", true},
                                           RestoreCase{"Typed", "(AMOUNT>0.00)", true},
                                           RestoreCase{"MissingField", "  (NOSUCH=1)", false},
                                           RestoreCase{"Unreadable", "  (CITY=\"Boston\"", false}),
                         test::CaseName());

TEST_F(QueryTest, ATableWithALongNameFindsTheQueriesSavedForIt) {
  // The alias (14 characters) is longer than the DBF field holds.
  createTable("CUSTOMERS_2024.DBF", {charField("CITY", 10)}, {{Value::chr("Boston")}});
  run.rt.areas.use("CUSTOMERS_2024.DBF");
  setQueryExp("  (CITY=\"Boston\")");
  // Item 4 empties the query after the save, so the text found by the next run can only have come
  // from the store.
  runQuery(Keys().menu(kSave).text("long").enter().menu(4).quit());
  ASSERT_EQ(readStore().size(), 1u);
  // The 14 characters of CUSTOMERS_2024 are cut to the 12 the field holds. Restore has to compare
  // with the alias cut the same way, since the stored name cannot begin with the whole one.
  EXPECT_EQ(readStore()[0].dbf, "CUSTOMERS_20");
  const std::string result = runQuery(Keys().menu(kRestore).choose(1).quit());
  EXPECT_EQ(result, "(CITY=\"Boston\")");
  EXPECT_FALSE(run.term.sawText("No stored queries match this database"));
}

TEST_F(QueryTest, RestoreWithNothingSavedForThisTableSaysSo) {
  struct NothingToRestore {
    const char* name;
    std::vector<StoredRow> store;  // none: no QUERIES.DBF at all
    const char* message;
  };
  const NothingToRestore cases[] = {
      {"no store", {}, "No saved queries found - (file QUERIES.DBF)"},
      {"rows of other tables only", {{"OTHER", "NOT MINE", "(X=1)"}}, "No stored queries match this database"},
  };
  forEachCase(cases, [&](const NothingToRestore& c) {
    // The cases share one directory; a store left by an earlier case would hide the "no store"
    // message.
    std::filesystem::remove("QUERIES.DBF");
    if (!c.store.empty()) writeStore(c.store);
    // The terminal keeps the screens of the whole test, so only those from this index on belong to
    // the current case.
    const std::size_t from = run.term.screens().size();
    runQuery(Keys().menu(kRestore).enter().quit());
    bool shown = false, picked = false;
    for (std::size_t i = from; i < run.term.screens().size(); ++i) {
      shown = shown || RecordingTerminal::screenHas(run.term.screens()[i], c.message);
      picked = picked || RecordingTerminal::screenHas(run.term.screens()[i], "[Select Query]");
    }
    EXPECT_TRUE(shown);
    EXPECT_FALSE(picked);
    EXPECT_EQ(run.rt.areas.areaOf("QUERIES"), 0);
  });
}

TEST_F(QueryTest, AQueriesTableOfAnotherProgramIsNeitherReadNorWritten) {
  // Same file name, other fields: a restore would stop the program on the
  // missing DBF field, a save would append a blank row to that table.
  createTable("QUERIES.DBF", {charField("NAME", 20), numField("X", 3, 0)}, {{Value::chr("a"), Value::integer(1)}});
  const std::string before = fileBytes("QUERIES.DBF");
  setQueryExp("  (PAID)");
  // One Enter after each item leaves its message. Save must refuse before asking for a
  // description, or its Enter would answer that question instead.
  const std::string result = runQuery(Keys().menu(kRestore).enter().menu(kSave).enter().quit());
  EXPECT_EQ(result, "  (PAID)");
  EXPECT_EQ(fileBytes("QUERIES.DBF"), before);
  EXPECT_TRUE(run.term.sawText("QUERIES.DBF in this directory is not a file of saved queries"));
  EXPECT_FALSE(run.term.sawText("Enter a description for this query"));
  EXPECT_EQ(run.rt.areas.areaOf("QUERIES"), 0);
  EXPECT_EQ(run.rt.areas.current(), 1);
}

TEST_F(QueryTest, ADamagedStoreIsReportedAndTheBuilderGoesOnWithItsQuery) {
  using namespace damaged;
  struct Damage {
    const char* name;
    // Changes the bytes of a sound one-row store in place. In a DBF header the record count is the
    // four bytes from offset 4 and the record length the two from offset 10, low byte first; a cut
    // at 50 falls inside the first field descriptor, which follows the 32-byte header start.
    std::function<void(std::string&)> apply;
  } damages[] = {
      {"count larger than the rows held", [](std::string& b) { putLE32(b, 4, 1000); }},
      {"record length 0", [](std::string& b) { putLE16(b, 10, 0); }},
      {"cut inside a record", [](std::string& b) { b.resize(fieldAt(b, 1, 100)); }},
      {"cut inside the header", [](std::string& b) { b.resize(50); }},
      {"random bytes",
       [](std::string& b) {
         // A fixed seed gives the same bytes on every run, so a failure can be repeated. Unsigned
         // arithmetic wraps without undefined behaviour, and the shift takes bits 16 to 23 because
         // the low bits of such a generator repeat after a short cycle.
         unsigned x = 12345;
         for (char& c : b) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
       }},
      {"empty", [](std::string& b) { b.clear(); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    writeStore({{"PEOPLE", "ONE", "(PAID)"}});
    std::string bytes = fileBytes("QUERIES.DBF");
    d.apply(bytes);
    writeBytes("QUERIES.DBF", bytes);
    setQueryExp("  (CITY=\"Boston\")");
    const std::size_t from = run.term.screens().size();
    // Looks only at this round's screens; sawText would also find the messages of earlier damages
    // and pass wrongly.
    auto shown = [&](std::string_view text) {
      for (std::size_t i = from; i < run.term.screens().size(); ++i)
        if (RecordingTerminal::screenHas(run.term.screens()[i], text)) return true;
      return false;
    };
    // Restore, then Save: both find the file damaged (restoring reads it
    // only, yet judges it as saving does) and say why in a box that holds
    // the whole reason. A key leaves each; the menu comes back.
    const std::string result = runQuery(Keys().menu(kRestore).esc().menu(kSave).esc().quit());
    EXPECT_EQ(result, "  (CITY=\"Boston\")");
    EXPECT_TRUE(shown("The saved queries cannot be read from QUERIES.DBF:"));
    EXPECT_TRUE(shown("The query cannot be stored in QUERIES.DBF:"));
    EXPECT_FALSE(shown("[Select Query]") || shown("No stored queries match this database") ||
                 shown("Enter a description for this query"));
    // name is a plain char pointer: comparing through string_view compares the characters, not two
    // addresses.
    if (std::string_view(d.name) == "count larger than the rows held") {
      EXPECT_TRUE(shown("  Damaged file QUERIES.DBF: record count 1000 larger than the file"));
      EXPECT_TRUE(shown("  holds (1)")) << "the reason is wrapped, not cut";
    }
    // The comparison is with the damaged bytes: the builder must not repair or replace the file
    // either.
    EXPECT_EQ(fileBytes("QUERIES.DBF"), bytes) << "nothing was stored";
    EXPECT_EQ(run.rt.areas.areaOf("QUERIES"), 0);
    EXPECT_EQ(run.rt.areas.current(), 1);
  }
}

TEST_F(QueryTest, EscAtTheQueryPickKeepsTheQueryAndSavingStillWorks) {
  writeStore({{"PEOPLE", "ONE", "(PAID)"}});
  setQueryExp("  (!PAID)");
  // Esc closes the pick list without a message, so the next keys go straight to the menu. The save
  // then appends after the row already there.
  const std::string result = runQuery(Keys().menu(kRestore).esc().menu(kSave).text("later").enter().quit());
  EXPECT_EQ(result, "  (!PAID)");
  ASSERT_EQ(readStore().size(), 2u);
  EXPECT_EQ(readStore()[1].des, padded("LATER", 30));
}

// Edit current Query: the text typed becomes the query only when it is saved
// and the validity probe takes it.
struct EditCase {
  std::string name;
  std::string before;  // QUERY_EXP when the builder opens
  Keys edit;           // after "Edit current Query" is chosen
  std::string expected;
  std::vector<std::string> shown;  // texts on the way
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class QueryEdit : public QueryTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(QueryEdit, KeepsOrTakesTheText) {
  const EditCase& c = GetParam();
  setQueryExp(c.before);
  Keys keys = Keys().menu(kEdit);
  // The case's keys go between choosing the item and quit(), so each case has to end back on the
  // builder's menu.
  keys.k.insert(keys.k.end(), c.edit.k.begin(), c.edit.k.end());
  EXPECT_EQ(runQuery(keys.quit()), c.expected);
  for (const std::string& text : c.shown) EXPECT_TRUE(run.term.sawText(text)) << text;
}

// In these scripts the first Enter ends the entry and the second answers "Save ?" with yes; a
// third appears only where the text is refused and leaves the message. Esc at "Save ?" counts as
// no, and no message follows.
std::vector<EditCase> editCases() {
  using qd::key::CtrlY;  // blanks the entry
  return {
      {"SavedUnchangedTrimsTheLeadingBlanks", "  (PAID)", Keys().enter().enter(), "(PAID)", {"[Edit Query]", "Save ?"}},
      {"AnEmptyQueryTakesATypedExpression",
       "",
       Keys().text("(CITY=\"Boston\")").enter().enter(),
       "(CITY=\"Boston\")",
       {}},
      {"ABlankTextIsRefusedAndTheQueryKept",
       "  (PAID)",
       Keys().key(CtrlY).enter().enter().enter(),
       "  (PAID)",
       {"That query doesn't seem to match this database", "Or an invalid expression has been used"}},
      // CITY="" holds for every record, so .OR. never reaches NOSUCH on the
      // current one; a later count would still stop on it.
      {"ANameTheFirstRecordWouldSkipIsRefused",
       "  (PAID)",
       Keys().key(CtrlY).text("(CITY=\"\").OR.(NOSUCH=1)").enter().enter().enter(),
       "  (PAID)",
       {"Or an invalid expression has been used"}},
      {"AnsweredNoChangesNothing", "  (PAID)", Keys().key(CtrlY).text("(NAME=\"X\")").enter().esc(), "  (PAID)", {}},
  };
}

INSTANTIATE_TEST_SUITE_P(Store, QueryEdit, ::testing::ValuesIn(editCases()), CaseName());

}  // namespace
}  // namespace qd::test
