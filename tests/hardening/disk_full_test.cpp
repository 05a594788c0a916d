// A full disk while the print run writes its output file: the write error
// reaches the error policy (the message at row 0, the program ends with a
// non-zero code and says why), never a silently short file. The full disk
// is /dev/full behind the output name, and a 64 KB tmpfs where this machine
// lets the test mount one.
#include <sys/mount.h>
#include <unistd.h>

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
      typeText("Dear \xAE" "NAME\xAF, this is line " + std::to_string(line) + " of the letter.");
      keys({Enter});
    }
    keys({F10, 'O', 'P'});
    typeText("100");
    keys({Enter});
    typeText(name);
    keys({Enter, 'Q', ' '});
  }
  void expectWriteErrorPolicy(const Outcome& o) {
    EXPECT_FALSE(o.scriptUsedUp) << "the run went on as if the letters were written";
    EXPECT_NE(o.code, 0);
    EXPECT_NE(o.farewell.find("Write error"), std::string::npos) << o.farewell;
    EXPECT_NE(o.farewell.find("(28)"), std::string::npos) << "ENOSPC: " << o.farewell;
    const std::string row0 = test::RecordingTerminal::cells(term.shown(), 0, 0, kCols);
    EXPECT_EQ(row0.rfind("Proc ", 0), 0u) << row0;
    EXPECT_NE(row0.find("Write error"), std::string::npos) << row0;
  }
};

TEST_F(DiskFull, OutputFileOnAFullDevice) {
  test::DataTableGuard guard(dir.path() + "/CUSTOMER.DBF");
  std::filesystem::create_symlink("/dev/full", "FULL.PRN");
  printAllTo("full.prn");
  expectWriteErrorPolicy(run({"CUSTOMER"}));
  EXPECT_TRUE(guard.unchanged());
}

TEST_F(DiskFull, OutputFileOnASmallFileSystemThatFillsUp) {
  std::filesystem::create_directory("S");
  if (::geteuid() != 0 || ::mount("tmpfs", "S", "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here; the /dev/full case covers the write error";
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{dir.path() + "/S"};
  test::DataTableGuard guard(dir.path() + "/CUSTOMER.DBF");
  printAllTo("s/out.prn");
  expectWriteErrorPolicy(run({"CUSTOMER"}));
  EXPECT_TRUE(guard.unchanged());
  // What did reach the disk is what fitted: the program said it stopped.
  EXPECT_LE(std::filesystem::file_size(dir.path() + "/S/OUT.PRN"), 64u * 1024u);
}

}  // namespace
}  // namespace qd::hardening
