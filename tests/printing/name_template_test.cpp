// A record's value made safe as part of a file name.
#include <gtest/gtest.h>

#include "printing/name_template.h"

namespace qd::printing {
namespace {

TEST(SafeNamePart, UnsafeCharactersBecomeUnderscores) {
  struct Case {
    std::string value, name;
  } cases[] = {
      {"  SMITH  ", "SMITH"},
      {"O'BRIEN-SMITH", "O'BRIEN-SMITH"},
      {"AC/DC", "AC_DC"},
      {"..", "_"},
      {" . ", "_"},
      {"...", "..."},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
      {std::string("tab\there\nnul") + '\0' + "del\x7F", "tab_here_nul_del_"},
      {"Müller Жанна", "Müller Жанна"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(safeNamePart(c.value), c.name) << c.value;
}

}  // namespace
}  // namespace qd::printing
