// A table whose field names are no plain names of the expression language,
// as other programs write them: KLMNOPQRSTU fills all 11 name bytes of its
// descriptor (no terminating zero), E-MAIL holds a hyphen, N\x90M a letter
// of code page 437 beyond ASCII (É). NAME beside them is an ordinary one.
// Table::create writes plain names only, so the names are set in the bytes.
#pragma once

#include <string>

#include "support/damaged_tables.h"
#include "support/screen_script.h"

namespace qd::test {

// Field order: NAME, KLMNOPQRSTU, E-MAIL, N\x90M; two records.
inline void writeOddNamesTable(const std::string& path) {
  createTable(path, {charField("NAME", 8), charField("KLMNOPQRST", 8), charField("E_MAIL", 12), charField("NXM", 6)},
              {{Value::chr("ANNA"), Value::chr("ELEVEN"), Value::chr("anna@x.org"), Value::chr("EVA")},
               {Value::chr("BOB"), Value::chr("TWELVE"), Value::chr("bob@y.org"), Value::chr("OLAF")}});
  std::string b = damaged::readBytes(path);
  auto descriptor = [](int field) { return static_cast<std::size_t>(32 + 32 * field); };
  b[descriptor(1) + 10] = 'U';
  b[descriptor(2) + 1] = '-';
  b[descriptor(3) + 1] = '\x90';
  damaged::writeBytes(path, b);
}

}  // namespace qd::test
