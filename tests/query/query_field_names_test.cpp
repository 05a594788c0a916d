// Tables whose field names are no plain names of the expression language:
// the builder refuses to write a condition on them with a message, offers
// them nowhere a name would be written, and the view shows their values;
// a name that fills all 11 bytes of its descriptor is a field like any.
#include <gtest/gtest.h>

#include "query_fixture.h"
#include "support/odd_field_names.h"

namespace qd::test {
namespace {

constexpr int kNameField = 1, kEleven = 2, kEmail = 3, kAccented = 4;
constexpr int kView = 8;

class OddNames : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    writeOddNamesTable("ODD.DBF");
    run.rt.areas.use("ODD.DBF");
  }
};

TEST_F(OddNames, ANameOfElevenBytesMakesAConditionThatSelects) {
  const std::string result = runQuery(Keys().menu(1).pick(kEleven).pick(kEq).text("ELEVEN").enter().done().quit());
  EXPECT_EQ(result, "  (KLMNOPQRSTU=\"ELEVEN\")");
  EXPECT_EQ(matching(result), std::vector<long>{1});
}

TEST_F(OddNames, NamesNoQueryCanWriteAreRefusedWithAMessage) {
  Keys keys = Keys().menu(1);
  for (int field : {kEmail, kAccented}) keys.pick(field).enter();  // each message
  // The character fields offered by F2 are the nameable ones.
  keys.pick(kNameField).pick(kEq).key(qd::key::F2);
  const std::size_t others = keys.size();
  keys.esc().done().quit();  // Esc in the F2 pick: the blank value typed
  const std::string result = runQuery(keys);
  EXPECT_TRUE(run.term.sawText("The field E-MAIL cannot be used in a query:"));
  EXPECT_TRUE(run.term.sawText("The field N\x90M cannot be used in a query:"));
  const ScreenBuffer& f2 = run.term.screens().at(others);
  EXPECT_TRUE(RecordingTerminal::screenHas(f2, "KLMNOPQRSTU"));
  EXPECT_FALSE(RecordingTerminal::screenHas(f2, "E-MAIL"));
  EXPECT_EQ(result, "  (EMPTY(NAME))");
}

TEST_F(OddNames, TheViewShowsEveryFieldsValue) {
  setQueryExp("  (NAME=\"ANNA\")");
  Keys keys = Keys().menu(kView);
  const std::size_t page = keys.size();
  runQuery(keys.text("q").quit());
  const ScreenBuffer& s = run.term.screens().at(page);
  EXPECT_EQ(RecordingTerminal::cells(s, 5, 12, 27), padded("KLMNOPQRSTU", 20) + " ELEVEN");
  EXPECT_EQ(RecordingTerminal::cells(s, 6, 12, 31), padded("E-MAIL", 20) + " anna@x.org");
  EXPECT_EQ(RecordingTerminal::cells(s, 7, 12, 24), padded("N\x90M", 20) + " EVA");
}

}  // namespace
}  // namespace qd::test
