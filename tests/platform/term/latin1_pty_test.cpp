// The terminal demo on a pty under an ISO-8859-1 locale (made for the test
// with localedef): the bytes it sends hold no UTF-8 (no byte 0x80-0x9F at
// all), lines and boxes come from the alternate character set, é is sent as
// its Latin-1 byte, and é typed as that byte arrives as CP437 130.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/value/text.h"

namespace qd {
namespace {

class Latin1Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qd-latin1-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const std::string cmd = "localedef -c -i en_US -f ISO-8859-1 " + dir_ + "/en_US.ISO-8859-1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef (package locales) could not make an ISO-8859-1 locale";
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void start(const char* mode) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      setenv("LOCPATH", dir_.c_str(), 1);
      setenv("LANG", "en_US.ISO-8859-1", 1);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      setenv("TERM", "xterm", 1);
      execl(QD_TERM_DEMO, QD_TERM_DEMO, mode, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // Reads what the program sends until `want` has come (or 10 s passed).
  bool readUntil(const std::string& want) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (out_.find(want) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      out_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  std::string dir_;
  pid_t pid_ = -1;
  int master_ = -1;
  std::string out_;
};

TEST_F(Latin1Pty, TheScreenIsSentInLatin1WithLineDrawingForTheBoxes) {
  start("screen");
  ASSERT_TRUE(readUntil("done"));
  for (const unsigned char c : textBytes(out_)) ASSERT_FALSE(c >= 0x80 && c < 0xA0) << "a UTF-8 or C1 byte: " << int(c);
  EXPECT_NE(out_.find("\x1b(0"), std::string::npos) << "line drawing switched on";
  EXPECT_NE(out_.find('\xE9'), std::string::npos) << "\xC3\xA9 as its Latin-1 byte";
}

TEST_F(Latin1Pty, ALatin1KeyArrivesAsItsCp437Byte) {
  start("keys");
  ASSERT_TRUE(readUntil("READY"));
  ASSERT_EQ(write(master_,
                  "\xE9"
                  "a",
                  2),
            2);
  EXPECT_TRUE(readUntil("KEY 1 = 130.")) << out_;
  EXPECT_TRUE(readUntil("97.")) << "the next key, a (only what changed on the line is sent)";
}

}  // namespace
}  // namespace qd
