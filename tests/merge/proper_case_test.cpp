// F_PROP_R: proper case of names.
#include <gtest/gtest.h>

#include <string>

#include "merge/proper_case.h"

namespace qd {
namespace {

TEST(ProperCase, FirstLetterOfEachWordCapital) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"JOHN SMITH", "John Smith"},
      {"O'BRIEN-SMITH", "O'brien-Smith"},
      {"3RD AVENUE", "3Rd Avenue"},
      {"mcdonald", "Mcdonald"},
      {"'TIS", "'tis"},
      {"  LEADING", "  Leading"},
      {"", ""},
      {"M\x9A" "LLER", "M\x9ALler"},  // Ü is no letter: it starts a new word
      {"a.b,c", "A.B,C"},
      {"x@y`z[w{v", "X@Y`Z[W{V"},  // the bytes beside the letters are none
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, f_prop_r(c.in)) << c.in;
  std::string out = "ab";
  appendProperCase(out, "CD EF");
  EXPECT_EQ("abCd Ef", out);
}

}  // namespace
}  // namespace qd
