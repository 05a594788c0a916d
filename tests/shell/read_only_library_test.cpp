// A form library that may not be written (read-only FORM.DBF and FORM.DBT,
// a read-only directory): the program starts, lists, selects and prints the
// forms; a save says the library is read-only and keeps the letter in the
// editor. A directory without a library where none can be made says so.
// Leftovers of a killed save are gone at the next start.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "shell/shell_fixture.h"

namespace qd::shelltest {
namespace {

using key::Enter;
using key::Esc;
using key::F10;
namespace fs = std::filesystem;

// The work directory and its files made read-only for the program: by
// their modes for a user, by a read-only bind mount for root (whom modes do
// not stop). Undone when it goes.
class ReadOnlyHere {
 public:
  ReadOnlyHere() : dir_(fs::current_path().string()) {
    if (::geteuid() != 0) {
      for (const auto& e : fs::directory_iterator(dir_)) ::chmod(e.path().c_str(), 0444);
      ::chmod(dir_.c_str(), 0555);
      active_ = true;
      return;
    }
    if (::mount(dir_.c_str(), dir_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    mounted_ = true;
    if (::mount(nullptr, dir_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) return;
    fs::current_path(dir_);  // into the mount
    active_ = true;
  }
  ~ReadOnlyHere() {
    if (mounted_) {
      fs::current_path("/");
      ::umount2(dir_.c_str(), MNT_DETACH);
      fs::current_path(dir_);
    } else {
      ::chmod(dir_.c_str(), 0755);
      for (const auto& e : fs::directory_iterator(dir_)) ::chmod(e.path().c_str(), 0644);
    }
  }
  bool active() const { return active_; }

 private:
  std::string dir_;
  bool mounted_ = false;
  bool active_ = false;
};

class ReadOnlyLibraryTest : public ShellScenario {};

TEST_F(ReadOnlyLibraryTest, FormsAreListedAndPrintedAndASaveKeepsTheLetter) {
  makeForms({{"REMINDER", kLetter}});
  const FileStamp form = stampOf("FORM.DBF"), memo = stampOf("FORM.DBT");
  ReadOnlyHere readOnly;
  if (!readOnly.active()) GTEST_SKIP() << "the directory cannot be made read-only here";
  keys({'F'});
  typeText("40");
  keys({Enter, 'S', Enter, 'P', Enter, 'N'});  // one letter to the printer, not viewed
  keys({'C'});
  typeText("another");
  keys({Enter, Enter, Enter});  // no shell, no import
  typeText("Hello");
  keys({key::Left, key::Left});
  keys({F10, ' '});            // the message; the letter is back in the editor
  keys({F10, ' '});            // still read-only
  keys({Esc, 'y', 'Q', ' '});  // the changes still count: Esc asks first
  const Outcome o = run({"CUSTOMER"});
  EXPECT_EQ(o.code, 0) << o.farewell;
  EXPECT_FALSE(o.scriptUsedUp);
  EXPECT_EQ(printed(), expectedLetter(1) + "\x0C");
  EXPECT_TRUE(term.sawText("The form library FORM.DBF / FORM.DBT is read-only here:"));
  // The editor shown again after the message holds the letter typed, with
  // the cursor where it was left, and Esc asks before throwing it away.
  std::size_t asked = 0;
  for (std::size_t k = 0; k < term.screens().size() && asked == 0; ++k)
    if (RecordingTerminal::screenHas(term.screens()[k], "Abandon the changes to this letter ? (Y/N)")) asked = k;
  ASSERT_GT(asked, 0u) << "Esc left the letter without asking";
  EXPECT_EQ(seen(asked - 1, 1, 1, 5), "Hello");
  EXPECT_EQ(seen(asked - 1, 24, 6, 19), "Line: 1   Col: 3   ");
  EXPECT_TRUE(stampOf("FORM.DBF") == form);
  EXPECT_TRUE(stampOf("FORM.DBT") == memo);
}

TEST_F(ReadOnlyLibraryTest, ADirectoryWhereNoLibraryCanBeMadeSaysSo) {
  ReadOnlyHere readOnly;
  if (!readOnly.active()) GTEST_SKIP() << "the directory cannot be made read-only here";
  keys({' ', 'S', ' ', 'C', ' ', 'Q', ' '});  // the message at start, again at Select and Create
  const Outcome o = run({"CUSTOMER"});
  EXPECT_EQ(o.code, 0) << o.farewell;
  EXPECT_FALSE(o.scriptUsedUp);
  EXPECT_TRUE(term.sawText("There is no form library in this directory, and none can be created:"));
  EXPECT_FALSE(term.sawText(".~new")) << "no temporary name is shown";
  EXPECT_FALSE(fileThere("FORM.DBF"));
}

TEST_F(ReadOnlyLibraryTest, LeftoversOfAKilledSaveAreGoneAtTheNextStart) {
  makeForms({{"REMINDER", kLetter}});
  for (const char* name : {"FORM.DBF.~new", "FORM.DBT.~new", "M_A_K_DB.DBF", "QUERIES.DBF.~999999999_17"})
    std::ofstream(name, std::ios::binary) << "half made";
  // A text being written by a program that still runs (process 1) stays.
  std::ofstream("NOTES.TXT.~1_17", std::ios::binary) << "being written";
  keys({Esc});  // the table list: Esc ends the program
  ASSERT_EQ(run({}).code, 0);
  for (const char* name : {"FORM.DBF.~new", "FORM.DBT.~new", "M_A_K_DB.DBF", "QUERIES.DBF.~999999999_17"})
    EXPECT_FALSE(fileThere(name)) << name;
  EXPECT_TRUE(fileThere("NOTES.TXT.~1_17"));
  EXPECT_TRUE(term.sawText("CUSTOMER.DBF"));
  EXPECT_FALSE(term.sawText("M_A_K_DB")) << "not offered as a table";
}

}  // namespace
}  // namespace qd::shelltest
