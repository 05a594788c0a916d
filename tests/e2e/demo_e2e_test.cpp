// The demo of `make run`, made by make_demo: the README's first steps and
// batch examples run on it as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/held_date.h"
#include "support/run_binary.h"
#include "support/screen_script.h"

namespace qd {
namespace {

const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";

TEST(Demo, HoldsTheTableTheLetterAndTheOverdueQueryTheReadmeUses) {
  test::TempWorkDir dir;
  const test::HeldDate lastSecondOfJanuary;
  const auto made = test::runBinary(QD_BINARY_DIR "/make_demo", {"."});
  ASSERT_EQ(made.code, 0) << made.err;

  const auto count = test::runBinary(kQuilldoc, {"count", "CUSTOMER", "--query", "overdue"});
  EXPECT_EQ(count.code, 0) << count.err;
  EXPECT_EQ(count.out, "24\n") << "the 24 customers who have not paid";
  const auto letters =
      test::runBinary(kQuilldoc, {"print", "CUSTOMER", "--form", "payment reminder", "--query", "overdue", "-o", "-"});
  EXPECT_EQ(letters.code, 0) << letters.err;
  std::size_t dear = 0;
  for (std::size_t at = letters.out.find("Dear "); at != std::string::npos; at = letters.out.find("Dear ", at + 1))
    ++dear;
  EXPECT_EQ(dear, 24u);
  EXPECT_NE(letters.out.find("\r\n01/31/27"), std::string::npos) << "dated today";
  EXPECT_NE(letters.out.find("Dear John Smith,"), std::string::npos) << "names in proper case";

  // A second run keeps what is there: forms and queries the user saved.
  const auto again = test::runBinary(QD_BINARY_DIR "/make_demo", {"."});
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out, "");
}

}  // namespace
}  // namespace qd
