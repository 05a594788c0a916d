// Texts of the builder's format evaluated against the fixture table: the
// records each one selects.
#include <gtest/gtest.h>

#include "query/query_functions.h"
#include "query_fixture.h"

namespace qd::test {
namespace {

struct EvalCase {
  std::string text;
  std::vector<long> records;
};

void PrintTo(const EvalCase& c, std::ostream* os) { *os << c.text; }

class QueryEval : public QueryTest, public ::testing::WithParamInterface<EvalCase> {};

TEST_P(QueryEval, SelectsTheRecords) { EXPECT_EQ(matching(GetParam().text), GetParam().records) << GetParam().text; }

// Records: 1 EDWARD Boston paid, 2 SMITH Bostonia, 3 SMYTHE New York paid,
// 4 blank Chicago, 5 EDNA Boston, 6 O"Neil a"b'c.
INSTANTIATE_TEST_SUITE_P(Texts, QueryEval,
                         ::testing::Values(
                             // "=" between texts is a prefix test while EXACT is off.
                             EvalCase{"  (NAME=\"ED\")", {1, 5}}, EvalCase{"  (CITY=\"Boston\")", {1, 2, 5}},
                             EvalCase{"  (EMPTY(NAME))", {4}}, EvalCase{"  (!EMPTY(NAME))", {1, 2, 3, 5, 6}},
                             EvalCase{"  (\"ost\"$CITY)", {1, 2, 5}},
                             // A longer left text that ties on the shorter length counts as equal.
                             EvalCase{"  (CITY<\"Bost\")", {}}, EvalCase{"  (CITY<=\"Bost\")", {1, 2, 5}},
                             EvalCase{"  (QLIKE(NAME,\"Smyth\"))", {2, 3}}, EvalCase{"  (QLIKE(CITY,NAME))", {}},
                             // .AND. binds tighter than .OR.; "!" tighter than .AND.
                             EvalCase{"  (PAID).OR.(CITY=\"Boston\").AND.(AMOUNT<0.00)", {1, 3, 5}},
                             EvalCase{"  (CITY=\"Boston\").AND.!(PAID)", {2, 5}},
                             EvalCase{"  (PAID).OR.!(AMOUNT>=0.00)", {1, 3, 5}},
                             EvalCase{"  (AMOUNT>=25000.00)", {1, 3}}, EvalCase{"  (PRICE*QTY>100.00)", {2, 5}},
                             EvalCase{"  (DUE<CTOD(\"12/31/89\"))", {1, 3, 4, 6}}, EvalCase{"  (!PAID)", {2, 4, 5, 6}},
                             EvalCase{"  (NAME='O\"Neil')", {6}}, EvalCase{"  (CITY=[a\"b'c])", {6}},
                             // A bracket literal ends at its first "]": an opening bracket inside is text.
                             EvalCase{"  (\"x[y\"=[x[y])", {1, 2, 3, 4, 5, 6}}));

TEST(Qlike, SoundexSkipsBlanksAndCase) {
  EXPECT_TRUE(qlike("SMITH     ", "Smyth"));
  EXPECT_TRUE(qlike("Van Dyke", "vandyke"));
  EXPECT_FALSE(qlike("Boston", "Chicago"));
  EXPECT_TRUE(qlike("", "   "));
}

TEST_F(QueryTest, ProbeReportsQlikeTextsAsUndeterminedNotUndefined) {
  // The store accepts what the probe does not call undefined or in error.
  EXPECT_EQ(run.rt.expr.type("(QLIKE(NAME,\"Smith\"))"), "UI");
  EXPECT_EQ(run.rt.expr.type("(NOSUCH=1)"), "U");
  EXPECT_EQ(run.rt.expr.type("(CITY=\"Boston\""), "UE");
}

}  // namespace
}  // namespace qd::test
