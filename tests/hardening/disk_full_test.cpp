// A full disk or a file size limit while the print run writes its output
// file: the write error reaches row 0 with "Retry? (Y/N)" (never a silently
// short file); N gives the run up with a message and the program goes on.
// The full disk is a 64 KB tmpfs where this machine lets the test mount one,
// the size limit RLIMIT_FSIZE (its signal ignored, as the program does).
// A name that leads to /dev/full is refused before anything is written.
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "hardening_fixture.h"
#include "support/data_table_guard.h"

namespace qd::hardening {
namespace {

using key::Enter;
using key::F10;

class DiskFull : public HeadlessProgram {
 protected:
  void SetUp() override {
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= 100; ++i) rows.push_back({Value::chr("CUSTOMER NUMBER " + std::to_string(i))});
    test::createTable("CUSTOMER.DBF", {test::charField("NAME", 30)}, rows);
  }
  // Creates a ten-line form and prints every record to the file `name`.
  void printAllTo(const std::string& name) {
    keys({'C'});
    typeText("full");
    keys({Enter, Enter, Enter});
    for (int line = 0; line < 10; ++line) {
      typeText(
          "Dear \xAE"
          "NAME\xAF, this is line " +
          std::to_string(line) + " of the letter.");
      keys({Enter});
    }
    keys({F10, 'O', 'P'});
    typeText("100");
    keys({Enter});
    typeText(name);
    keys({Enter});
  }
  // The write error asked about: Y tries again (still failing), N gives the
  // run up; a key for the message, then Quit.
  void retryThenGiveUp() { keys({'y', 'n', ' ', 'Q', ' '}); }
  void expectGivenUp(const Outcome& o, int err) {
    EXPECT_FALSE(o.scriptUsedUp) << "the program still waited for keys";
    EXPECT_EQ(o.code, 0) << "the program goes on after the run: " << o.farewell;
    EXPECT_TRUE(term.sawText("Retry? (Y/N)"));
    EXPECT_TRUE(term.sawText(std::string(": ") + std::strerror(err))) << "the error in words";
    EXPECT_TRUE(term.sawText("The print run was given up."));
  }
};

TEST_F(DiskFull, ANameLeadingToADeviceIsRefused) {
  test::DataTableGuard guard(dir.path() + "/CUSTOMER.DBF");
  std::filesystem::create_symlink("/dev/full", "FULL.PRN");
  printAllTo("full.prn");
  keys({' ', key::Esc, 'Q', ' '});  // the message; Esc at the name gives the run up
  const Outcome o = run({"CUSTOMER"});
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(term.sawText("FULL.PRN is a device, not an ordinary file."));
  EXPECT_TRUE(guard.unchanged());
}

TEST_F(DiskFull, AFileSizeLimitGivesTheRunUpAndTheProgramGoesOn) {
  test::DataTableGuard guard(dir.path() + "/CUSTOMER.DBF");
  printAllTo("out.prn");
  retryThenGiveUp();
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 20 * 1024;  // the form is saved; a hundred letters do not fit
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Outcome o = run({"CUSTOMER"});
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  expectGivenUp(o, EFBIG);
  EXPECT_TRUE(term.sawText("OUT.PRN holds only the letters written before."));
  EXPECT_LE(std::filesystem::file_size(dir.path() + "/OUT.PRN"), 20u * 1024u);
  EXPECT_TRUE(guard.unchanged());
}

// A form save over the file size limit: "Retry? (Y/N)" with the error in
// words; N keeps the letter in the editor and the program goes on.
TEST_F(DiskFull, AFormSaveOverTheFileSizeLimitKeepsTheLetterInTheEditor) {
  test::DataTableGuard guard(dir.path() + "/CUSTOMER.DBF");
  test::createTable("FORM.DBF", {test::charField("DESCRIPT", 50), test::memoField("MEMO_ORIG")}, {});
  keys({'C'});
  typeText("big");
  keys({Enter, Enter, Enter});  // no shell, no import
  typeText("Hello there");
  keys({F10, 'n', ' '});  // the save fails: N, the message
  keys({key::Esc, 'y'});  // the letter is back in the editor, still changed: leave it
  keys({'Q', ' '});
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = std::filesystem::file_size("FORM.DBT");  // no room for a memo
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Outcome o = run({"CUSTOMER"});
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(o.scriptUsedUp);
  EXPECT_EQ(o.code, 0) << o.farewell;
  EXPECT_TRUE(term.sawText("Retry? (Y/N)"));
  EXPECT_TRUE(term.sawText(std::strerror(EFBIG)));
  EXPECT_TRUE(term.sawText("The letter was not saved; it stays in the editor."));
  bool shownAgain = false;
  for (const ScreenBuffer& s : term.screens())
    shownAgain = shownAgain || test::RecordingTerminal::cells(s, 1, 1, 11) == "Hello there";
  EXPECT_TRUE(shownAgain);
  EXPECT_TRUE(term.sawText("Abandon the changes to this letter ? (Y/N)"));
  // Back at the main menu (the screen of the Q), row 0 shows the menu's
  // background again, not the question.
  const ScreenBuffer& menu = term.screens().at(term.keysTaken() - 2);
  EXPECT_EQ(test::RecordingTerminal::cells(menu, 0, 0, 80), std::string(80, '\xB0'));
  EXPECT_TRUE(guard.unchanged());
}

TEST_F(DiskFull, OutputFileOnASmallFileSystemThatFillsUp) {
  std::filesystem::create_directory("S");
  if (::geteuid() != 0 || ::mount("tmpfs", "S", "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here; the file size limit covers the write error";
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{dir.path() + "/S"};
  test::DataTableGuard guard(dir.path() + "/CUSTOMER.DBF");
  printAllTo("s/out.prn");
  retryThenGiveUp();
  expectGivenUp(run({"CUSTOMER"}), ENOSPC);
  EXPECT_TRUE(guard.unchanged());
  // What did reach the disk is what fitted: the program said it stopped.
  EXPECT_LE(std::filesystem::file_size(dir.path() + "/S/OUT.PRN"), 64u * 1024u);
}

}  // namespace
}  // namespace qd::hardening
