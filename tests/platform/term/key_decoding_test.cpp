// Key decoding of the ncurses backend under each terminal type the program
// meets: the byte sequences of the terminals themselves are written into the
// backend's input (a pipe) and must come out as the platform's key codes.
#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <term.h>
#include <unistd.h>

#include <chrono>

#include <string>
#include <vector>

#include <deque>
#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/term/escape_delay.h"
#include "platform/term/key_decoder.h"
#include "platform/term/ncurses_terminal.h"
#include "platform/value/text.h"
#include "support/case_table.h"
#include "terminal_key_sequences.h"

#undef lines
#undef columns

namespace qd {
namespace {

// The TERM's own key capabilities, read from its terminfo entry.
struct CapCase {
  const char* cap;
  int key;
};
const CapCase kCapabilities[] = {
    {"kf1", key::F1},         {"kf2", key::F2},        {"kf5", key::F5},         {"kf10", key::F10},
    {"kcuu1", key::Up},       {"kcud1", key::Down},    {"kcub1", key::Left},     {"kcuf1", key::Right},
    {"khome", key::Home},     {"kend", key::End},      {"kpp", key::PgUp},       {"knp", key::PgDn},
    {"kich1", key::Ins},      {"kdch1", key::Del},     {"kbs", key::Backspace},  {"kcbt", key::ShiftTab},
    {"kHOM5", key::CtrlHome}, {"kEND5", key::CtrlEnd}, {"kPRV5", key::CtrlPgUp}, {"kNXT5", key::CtrlPgDn},
};

class KeyDecoding : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    nullFd_ = open("/dev/null", O_WRONLY);
    ASSERT_GE(nullFd_, 0);
    NcursesOptions o;
    o.termType = GetParam();
    o.inFd = fds_[0];
    o.outFd = nullFd_;
    o.handleSignals = false;
    term_ = std::make_unique<NcursesTerminal>(o);
  }
  void TearDown() override {
    term_.reset();
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
    ::close(nullFd_);
  }
  std::optional<int> type(const std::string& bytes) {
    EXPECT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    return term_->readKey(2000);
  }

  int fds_[2] = {-1, -1};
  int nullFd_ = -1;
  std::unique_ptr<NcursesTerminal> term_;
};

std::string visible(const std::string& s) {
  std::string out;
  for (const unsigned char c : textBytes(s))
    out += c == 0x1b           ? std::string("ESC")
           : c < 32 || c > 126 ? "\\x" + std::to_string(c)
                               : std::string(1, static_cast<char>(c));
  return out;
}

TEST_P(KeyDecoding, TerminalSequencesGiveThePlatformCodes) {
  for (const KeyCase& c : terminalSequences()) {
    EXPECT_EQ(type(c.bytes), std::optional<int>(c.key)) << GetParam() << ": " << visible(c.bytes);
  }
}

TEST_P(KeyDecoding, TheTerminfoSequencesOfThisTermDecode) {
  int checked = 0;
  for (const CapCase& c : kCapabilities) {
    char* s = tigetstr(const_cast<char*>(c.cap));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) continue;  // the TERM has no such key
    ++checked;
    EXPECT_EQ(type(s), std::optional<int>(c.key)) << GetParam() << ": " << c.cap << " = " << visible(s);
  }
  EXPECT_GE(checked, 10);  // vt220 describes 12 of them
}

TEST_P(KeyDecoding, EscAloneIsEscAndTextWithoutACp437ByteIsSubstituted) {
  EXPECT_EQ(type("\x1b"), std::optional<int>(key::Esc));
  EXPECT_EQ(type("A"), std::optional<int>('A'));
  EXPECT_EQ(type("\xe2\x80\x9c"), std::optional<int>('"'));  // a curly quote typed: straight
  EXPECT_EQ(type("\xe2\x98\xba"), std::optional<int>('?'));  // ☺ would be Ctrl-A: a visible substitute
  EXPECT_EQ(term_->readKey(0), std::nullopt);
  EXPECT_EQ(term_->readKey(30), std::nullopt);
}

// Keys a user presses by accident or habit, each followed by "!": every one
// is consumed whole and gives only its own key (or none), never Esc.
TEST_P(KeyDecoding, StrayKeysGiveTheirOwnKeyOrNone) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"keypad digits (application mode)", "\x1bOp\x1bOq\x1bOy", {'0', '1', '9'}},
      {"keypad . + - * / Enter", "\x1bOn\x1bOk\x1bOm\x1bOj\x1bOo\x1bOM", {'.', '+', '-', '*', '/', key::Enter}},
      {"keypad 5 without Num Lock", "\x1b[E\x1bOE\x1b[G", {}},
      {"Alt-B, Alt-q, Alt-1, Alt-0",
       "\x1b"
       "b"
       "\x1bq\x1b"
       "1"
       "\x1b"
       "0",
       {304, 272, 376, 385}},
      {"Alt-Backspace, Alt-Enter, Alt-.", "\x1b\x7f\x1b\x08\x1b\r\x1b.", {}},
      {"Alt-O then a key", "\x1bO", {280}},
      {"Shift-F3, Ctrl-F5, Alt-F10", "\x1b[1;2R\x1b[15;5~\x1b[21;3~", {-12, -24, -39}},
      {"Ctrl-Shift-F2, Shift-F11, F13", "\x1b[1;6Q\x1b[23;2~\x1b[25~", {}},
      {"Alt- and Shift-arrows", "\x1b[1;3A\x1b[1;2D\x1b\x1b[A\x1b\x1bOB", {}},
      {"made-up CSI and SS3", "\x1b[123;45;6x\x1b[?1;2c\x1b[<0;10;5M\x1b[200~\x1b[>1u\x1bO5z", {}},
      {"Alt-F1 as rxvt sends it", "\x1b\x1bOP", {-30}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(write(fds_[1], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    std::vector<int> got;
    if (std::string(c.what) == "Alt-O then a key") {  // Alt-O is told by the pause after it
      if (std::optional<int> k = term_->readKey(2000)) got.push_back(*k);
    }
    ASSERT_EQ(write(fds_[1], "!", 1), 1);
    for (int i = 0; i < 20; ++i) {
      std::optional<int> k = term_->readKey(2000);
      if (!k || *k == '!') break;
      got.push_back(*k);
    }
    EXPECT_EQ(got, c.keys) << GetParam() << ": " << c.what;
  }
}

TEST_P(KeyDecoding, AWaitOnAClosedTerminalEndsTheProgram) {
  EXPECT_EQ(type("k"), std::optional<int>('k'));
  ::close(fds_[1]);
  fds_[1] = -1;
  try {
    term_->readKey(-1);
    FAIL() << "read past the end of the input";
  } catch (const TerminalClosed& e) {
    EXPECT_FALSE(e.message.empty());
  }
}

TEST_P(KeyDecoding, AnAnimationFrameEndsWhenAKeyComesAndLeavesItToBeRead) {
  ASSERT_EQ(write(fds_[1], "k", 1), 1);
  const auto start = std::chrono::steady_clock::now();
  term_->hold(2000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(term_->readKey(0), std::optional<int>('k'));
}

INSTANTIATE_TEST_SUITE_P(Terms, KeyDecoding,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen", "screen-256color", "linux",
                                           "vt220"),
                         test::CaseName());

// The pty goes away (the terminal window closed, ssh dropped) while SIGHUP
// is ignored: the wait for a key ends the program instead of spinning.
TEST(NcursesTerminal, AHungUpPtyEndsTheWaitForAKey) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  NcursesOptions o;
  o.termType = "xterm-256color";
  o.inFd = slave;
  o.outFd = slave;
  o.handleSignals = false;
  {
    NcursesTerminal t(o);
    ASSERT_EQ(write(master, "a\x1b[A", 4), 4);
    EXPECT_EQ(t.readKey(2000), std::optional<int>('a'));
    ::close(master);  // hang-up: POLLHUP, reads give EIO
    const auto start = std::chrono::steady_clock::now();
    try {
      std::optional<int> k;
      do k = t.readKey(-1);
      while (k);
      FAIL() << "the wait ended without a key";
    } catch (const TerminalClosed& e) {
      EXPECT_FALSE(e.message.empty());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
  ::close(slave);
}

TEST(NcursesTerminal, ATerminalThatCannotMoveTheCursorIsRefused) {
  // TERM=dumb would draw one garbled line; the program says why it stops.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int nullFd = open("/dev/null", O_WRONLY);
  NcursesOptions o;
  o.termType = "dumb";
  o.inFd = fds[0];
  o.outFd = nullFd;
  o.handleSignals = false;
  try {
    NcursesTerminal t(o);
    ADD_FAILURE() << "a dumb terminal was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot use the terminal type \"dumb\": it cannot move the cursor");
  }
  ::close(fds[0]);
  ::close(fds[1]);
  ::close(nullFd);
}

// The decoder alone, where the escape delay and the character set matter.
std::vector<int> decode(term::KeyDecoder& d, std::string_view bytes, bool pauseAfter = true) {
  std::deque<int> keys;
  d.feed(bytes, keys);
  if (pauseAfter) d.delayOver(keys);
  return {keys.begin(), keys.end()};
}

TEST(KeyDecoder, WhatTheEscapeDelayDecides) {
  term::KeyDecoder d;
  EXPECT_EQ(decode(d, "\x1b", false), std::vector<int>{});
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(decode(d, "", true), std::vector<int>{key::Esc});
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(decode(d, "\x1b\x1b"), (std::vector<int>{key::Esc, key::Esc}));
  EXPECT_EQ(decode(d, "\x1b\x1bx"), (std::vector<int>{key::Esc, 301}));  // Esc, then Alt-X
  EXPECT_EQ(decode(d, "\x1b[1;5"), std::vector<int>{});                  // cut short: dropped whole
  EXPECT_EQ(decode(d, "\x1b[", false), std::vector<int>{});
  EXPECT_EQ(decode(d, "A"), std::vector<int>{key::Up});      // a sequence split across reads
  EXPECT_EQ(decode(d, "\x1b[12\x03"), std::vector<int>{3});  // a control byte ends a sequence
}

TEST(KeyDecoder, TypedCharactersComeAsTheBytesOfTheTablesCodePage) {
  const CodePage cp1251 = *CodePage::load(1251);
  const CodePage utf8Page = *CodePage::load(kUtf8CodePage);
  term::KeyDecoder d;
  d.setTypedCodePage(&cp1251);
  // И, ё, €: their Windows-1251 bytes; Ł, which it lacks: the substitute of typed text.
  EXPECT_EQ(decode(d, "\xd0\x98\xd1\x91\xe2\x82\xac\xc5\x81"), (std::vector<int>{0xC8, 0xB8, 0x88, 'L'}));
  d.setTypedCodePage(&utf8Page);
  EXPECT_EQ(decode(d, "\xd0\x98x"), (std::vector<int>{0xD0, 0x98, 'x'}));
  d.setTypedCodePage(nullptr);
  EXPECT_EQ(decode(d, "\xd0\x98\xc3\xa9"), (std::vector<int>{'?', 130}));  // code page 437 as ever
}

TEST(KeyDecoder, TextInUtf8AndIn8BitCharacterSets) {
  term::KeyDecoder utf8;
  EXPECT_EQ(decode(utf8, "\xc3\xa9\xe2\x80\xa6\xe2\x82\xac"), (std::vector<int>{130, '.', '.', '.', 'E', 'U', 'R'}));
  EXPECT_EQ(decode(utf8, "\xc3", false), std::vector<int>{});
  EXPECT_EQ(decode(utf8, "\xa9"), std::vector<int>{130});  // é split across reads
  // A Latin-1 terminal under a UTF-8 locale: é and the next key both arrive.
  EXPECT_EQ(decode(utf8, "\xe9t"), (std::vector<int>{130, 't'}));
  EXPECT_EQ(decode(utf8, "\xe9"), std::vector<int>{130});
  EXPECT_EQ(decode(utf8, "\x1b\xc3\xa9z"), std::vector<int>{'z'});  // Alt-é: no key

  term::InputCharset latin9{false, {}};
  for (int b = 0; b < 256; ++b) latin9.table[static_cast<std::size_t>(b)] = static_cast<char32_t>(b);
  latin9.table[0xA4] = 0x20AC;  // ISO-8859-15: the euro sign
  term::KeyDecoder eight({}, latin9);
  EXPECT_EQ(decode(eight, "\xe9\xa4\xf5"), (std::vector<int>{130, 'E', 'U', 'R', 'o'}));
  EXPECT_EQ(decode(eight,
                   "\x9b"
                   "A"
                   "\x8f"
                   "P"),
            (std::vector<int>{key::Up, key::F1}));  // 8-bit CSI, SS3
}

// Replies a terminal sends to queries (colours, cursor, capabilities) are
// control strings: swallowed whole, whatever they hold and however they end,
// so that none of their letters is typed in or taken as a menu's key.
TEST(KeyDecoder, TerminalReplyStringsAreSwallowedWhole) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"OSC background colour, BEL", "\x1b]11;rgb:0000/0000/0000\x07"},
      {"OSC foreground colour, ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"},
      {"DCS capability reply", "\x1bP1+r636f6c6f7273=323536\x1b\\"},
      {"DCS status string", "\x1bP1$r0m\x1b\\"},
      {"APC", "\x1b_Gi=31;OK\x1b\\"},
      {"PM", "\x1b^private message\x1b\\"},
      {"SOS", "\x1bXstart of string\x07"},
      {"OSC with UTF-8 and control bytes", "\x1b]2;t\xc3\xa9tle\r\n\t\x1b\\"},
      {"empty OSC", "\x1b]\x07"},
  };
  for (const auto& c : cases) {
    term::KeyDecoder d;
    EXPECT_EQ(decode(d, c.bytes + "b"), std::vector<int>{'b'}) << c.what;
  }
  // Split across reads, the next key right after it.
  term::KeyDecoder d;
  EXPECT_EQ(decode(d, "\x1b]11;rgb:00", false), std::vector<int>{});
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(decode(d, "00/0000\x1b", false), std::vector<int>{});
  EXPECT_EQ(decode(d, "\\\x1b[A"), std::vector<int>{key::Up});
  // An ESC that starts something else ends the string; CAN cancels one.
  EXPECT_EQ(decode(d, "\x1b]11;rgb\x1b[Bq"), (std::vector<int>{key::Down, 'q'}));
  EXPECT_EQ(decode(d, "\x1bP1$r\x18q"), std::vector<int>{'q'});
  // A string that stops coming is given up at the escape delay; an ESC it
  // ended on was the Esc key.
  EXPECT_EQ(decode(d, "\x1b]11;rgb"), std::vector<int>{});
  EXPECT_EQ(decode(d, "q"), std::vector<int>{'q'});
  EXPECT_EQ(decode(d, "\x1b]11;rgb\x1b"), std::vector<int>{key::Esc});
  // 8-bit forms in an 8-bit character set: OSC (157) to ST (156), DCS (144) to BEL.
  term::InputCharset latin1{false, {}};
  for (int b = 0; b < 256; ++b) latin1.table[static_cast<std::size_t>(b)] = static_cast<char32_t>(b);
  term::KeyDecoder eight({}, latin1);
  EXPECT_EQ(decode(eight,
                   "\x9d"
                   "11;rgb:0/0/0\x9c"
                   "a\x90"
                   "1$r0m\x07"
                   "b"),
            (std::vector<int>{'a', 'b'}));
}

TEST(KeyDecoder, EscdelayIsReadAsMillisecondsWithADefaultForEverythingElse) {
  const struct {
    const char* value;
    int ms;
  } cases[] = {
      {nullptr, term::kDefaultEscapeDelayMs},
      {"", term::kDefaultEscapeDelayMs},
      {"25", 25},
      {"0", 0},
      {"1000", 1000},
      {"99999999999999999999", term::kMaxEscapeDelayMs},
      {"20000", term::kMaxEscapeDelayMs},
      {"-5", term::kDefaultEscapeDelayMs},
      {"fast", term::kDefaultEscapeDelayMs},
      {"100ms", term::kDefaultEscapeDelayMs},
  };
  for (const auto& c : cases) EXPECT_EQ(term::escapeDelayMs(c.value), c.ms) << (c.value ? c.value : "unset");
  // Long enough for a key split in transit; short enough for the Esc key.
  EXPECT_GE(term::kDefaultEscapeDelayMs, 300);
  EXPECT_LE(term::kDefaultEscapeDelayMs, 1000);
}

TEST(KeyDecoder, TheTerminalsOwnSequencesComeFirst) {
  term::KeyDecoder d({{"\x1b[25~", key::F10}, {"\x1bOw", key::Home}});
  EXPECT_EQ(decode(d, "\x1b[25~\x1bOw\x1bOx"), (std::vector<int>{key::F10, key::Home, '8'}));
}

}  // namespace
}  // namespace qd
