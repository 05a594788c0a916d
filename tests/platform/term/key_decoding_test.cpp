// Key decoding of the ncurses backend under each terminal type the program
// meets: the byte sequences of the terminals themselves are written into the
// backend's input (a pipe) and must come out as the platform's key codes.
#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "terminal_key_sequences.h"
#include "platform/term/key_decoder.h"
#include "platform/term/ncurses_terminal.h"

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
    {"kf1", key::F1}, {"kf2", key::F2}, {"kf5", key::F5}, {"kf10", key::F10},
    {"kcuu1", key::Up}, {"kcud1", key::Down}, {"kcub1", key::Left}, {"kcuf1", key::Right},
    {"khome", key::Home}, {"kend", key::End}, {"kpp", key::PgUp}, {"knp", key::PgDn},
    {"kich1", key::Ins}, {"kdch1", key::Del}, {"kbs", key::Backspace}, {"kcbt", key::ShiftTab},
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
  for (unsigned char c : s) out += c == 0x1b ? std::string("ESC") : c < 32 || c > 126 ? "\\x" + std::to_string(c) : std::string(1, static_cast<char>(c));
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
  EXPECT_GE(checked, 15);
}

TEST_P(KeyDecoding, EscAloneIsEscAndTextWithoutACp437ByteIsIgnored) {
  EXPECT_EQ(type("\x1b"), std::optional<int>(key::Esc));
  EXPECT_EQ(type("A"), std::optional<int>('A'));
  EXPECT_EQ(type("\xe2\x82\xac" "x"), std::optional<int>('x'));  // € has no byte: skipped
  EXPECT_EQ(type("\xe2\x98\xba" "y"), std::optional<int>('y'));  // ☺ would be Ctrl-A: skipped
  EXPECT_EQ(term_->readKey(0), std::nullopt);
  EXPECT_EQ(term_->readKey(30), std::nullopt);
}

TEST_P(KeyDecoding, AWaitOnAClosedTerminalEndsTheProgram) {
  EXPECT_EQ(type("k"), std::optional<int>('k'));
  ::close(fds_[1]);
  fds_[1] = -1;
  try {
    term_->readKey(-1);
    FAIL() << "read past the end of the input";
  } catch (const ProgramExit& e) {
    EXPECT_NE(e.code, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Terms, KeyDecoding,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen", "screen-256color", "linux"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (auto& ch : n) if (ch == '-') ch = '_';
                           return n;
                         });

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

TEST(KeyDecoder, FunctionKeyNumbersAndExtraSequences) {
  EXPECT_EQ(term::decodeFunctionKey(KEY_F(1)), std::optional<int>(key::F1));
  EXPECT_EQ(term::decodeFunctionKey(KEY_F(10)), std::optional<int>(key::F10));
  EXPECT_EQ(term::decodeFunctionKey(KEY_F(12)), std::optional<int>(key::F12));
  EXPECT_EQ(term::decodeFunctionKey(KEY_F(13)), std::optional<int>(-10));
  EXPECT_EQ(term::decodeFunctionKey(KEY_F(58)), std::optional<int>(-39));
  EXPECT_EQ(term::decodeFunctionKey(KEY_MOUSE), std::nullopt);
  auto extra = term::extraKeySequences();
  for (std::size_t i = 0; i < extra.size(); ++i)
    EXPECT_EQ(term::decodeFunctionKey(term::kExtraKeyBase + static_cast<int>(i)), std::optional<int>(extra[i].key));
  EXPECT_EQ(term::decodeCharacter(0), std::nullopt);
  EXPECT_EQ(term::decodeCharacter(U'\u00A0'), std::optional<int>(255));
}

}  // namespace
}  // namespace qd
