// Text read from a file never reaches the terminal raw: a field name holding
// an escape sequence (it would retitle the terminal window) shows on the
// screen as its CP437 glyphs, and the message the run ends with shows its
// control bytes as escapes once made printable for standard error.
#include <fstream>

#include "hardening_fixture.h"
#include "platform/core/terminal_charset.h"

namespace qd::hardening {
namespace {

class TerminalText : public HeadlessProgram {};

TEST_F(TerminalText, AFieldNameWithAnEscapeSequence) {
  const std::string name = "\x1b]2;PWN\x07";
  test::createTable(dir.path() + "/CUSTOMER.DBF", {test::charField("NAME", 10)}, {});
  {
    std::fstream f(dir.path() + "/CUSTOMER.DBF", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(32);
    f.write(name.c_str(), static_cast<std::streamsize>(name.size() + 1));
    f.seekp(32 + 16);
    f.put('\0');  // width 0: the table is refused, naming the field
  }
  keys({'N'});
  const Outcome o = run({"CUSTOMER"});
  ASSERT_NE(o.code, 0);
  ASSERT_NE(o.farewell.find(name), std::string::npos) << o.farewell;
  // The screen: the bytes themselves, which the terminal draws as ← and •.
  const ScreenBuffer& s = term.screens().empty() ? term.shown() : term.screens().back();
  const std::string row0 = test::RecordingTerminal::cells(s, 0, 0, kCols);
  EXPECT_NE(row0.find(name), std::string::npos) << row0;
  EXPECT_EQ(cp437ToUnicode(0x1B), U'\u2190');
  // Standard error: escapes.
  const std::string said = printableText(o.farewell, TerminalCharset{});
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  EXPECT_NE(said.find("\\x1B]2;PWN\\x07"), std::string::npos) << said;
}

}  // namespace
}  // namespace qd::hardening
