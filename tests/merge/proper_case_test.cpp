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
      // Code page 437's accented letters change case like A-Z.
      {"JOS\x90 NU\xA5" "EZ", "Jos\x82 Nu\xA4" "ez"},                 // JOSÉ NUÑEZ: José Nuñez
      {"M\x9A" "LLER \x80" "A \x8F" "SA \x92" "R\x99", "M\x81ller \x80" "a \x8Fsa \x92r\x94"},
      {"\x82" "COLE", "\x90" "cole"},                                // a small É first becomes É
      {"GAR\x87ON", "Gar\x87on"},                                    // ç stays small inside a word
      {"FA\x87" "ADE \x85 LA", "Fa\x87" "ade \x85 La"},            // à has no capital: a letter all the same
      {"STRA\xE1" "E", "Stra\xE1" "e"},                              // ß is a letter, not a separator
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
