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
      {"JOS\x90 NU\xA5"
       "EZ",
       "Jos\x82 Nu\xA4"
       "ez"},  // JOSÉ NUÑEZ: José Nuñez
      {"M\x9A"
       "LLER \x80"
       "A \x8F"
       "SA \x92"
       "R\x99",
       "M\x81ller \x80"
       "a \x8Fsa \x92r\x94"},
      {"\x82"
       "COLE",
       "\x90"
       "cole"},                    // a small É first becomes É
      {"GAR\x87ON", "Gar\x87on"},  // ç stays small inside a word
      {"FA\x87"
       "ADE \x85 LA",
       "Fa\x87"
       "ade \x85 La"},  // à has no capital: a letter all the same
      {"STRA\xE1"
       "E",
       "Stra\xE1"
       "e"},  // ß is a letter, not a separator
      {"a.b,c", "A.B,C"},
      {"x@y`z[w{v", "X@Y`Z[W{V"},  // the bytes beside the letters are none
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, f_prop_r(c.in)) << c.in;
  std::string out = "ab";
  appendProperCase(out, "CD EF");
  EXPECT_EQ("abCd Ef", out);
}

// The original characters of a table in another code page, in UTF-8.
TEST(ProperCase, Utf8LettersOfLatinGreekAndCyrillic) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"O'BRIEN-SMITH 3RD", "O'brien-Smith 3Rd"},  // ASCII as in CP437
      {"\xC5\x81UKASZ \xC5\xBB\xC3\x93\xC5\x81\xC4\x86",
       "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87"},    // ŁUKASZ ŻÓŁĆ
      {"dvo\xC5\x98\xC3\x81k", "Dvo\xC5\x99\xC3\xA1k"},      // dvoŘÁk: Dvořák
      {"\xC3\xA2NGELO \xC3\x9F", "\xC3\x82ngelo \xC3\x9F"},  // âNGELO ß: Ângelo ß
      {"\xD0\x98\xD0\x92\xD0\x90\xD0\x9D \xD0\x81\xD0\x96",
       "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x81\xD0\xB6"},                                     // ИВАН ЁЖ
      {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},  // ΣΟΦΙΑ: Σοφια
      {"O\xE2\x80\x99"
       "BRIEN \xE2\x82\xAC"
       "5X",
       "O\xE2\x80\x99"
       "brien \xE2\x82\xAC"
       "5X"},  // ’ a letter, € none
      {"\xFF"
       "AB",
       "\xFF"
       "Ab"},  // a stray byte as it is
  };
  for (const auto& c : cases) {
    std::string out;
    appendProperCaseUtf8(out, c.in);
    EXPECT_EQ(c.out, out) << c.in;
  }
}

}  // namespace
}  // namespace qd
