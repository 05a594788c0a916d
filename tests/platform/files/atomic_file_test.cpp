// Files written whole through a temporary: what is left beside them, the
// owner, group and mode of a replaced file, symbolic links, the leftovers of
// killed writers, a file size limit, and the temporaries a signal handler
// removes.
#include "platform/files/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <vector>

#include "platform/core/errors.h"
#include "platform/files/files.h"
#include "platform/files/leftovers.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

using test::ScratchDir;
namespace fs = std::filesystem;

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat statOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

TEST(AtomicFile, TheTargetShowsTheOldFileUntilCommitAndNothingIsLeftBeside) {
  ScratchDir d;
  d.put("LETTERS.TXT", "old");
  {
    AtomicFile f(d / "LETTERS.TXT");
    f.write("new ");
    f.write("text");
    // One hidden temporary beside the target, in the one scheme, naming us.
    const std::string temp = fs::path(f.temporary()).filename().string();
    long pid = 0;
    EXPECT_TRUE(isAtomicTemporaryName(temp, &pid)) << temp;
    EXPECT_EQ(pid, static_cast<long>(::getpid()));
    EXPECT_EQ(temp.rfind(".LETTERS.TXT.~", 0), 0u) << temp;
    EXPECT_EQ(readTextFile(d / "LETTERS.TXT"), "old");
    f.commit();
  }
  EXPECT_EQ(readTextFile(d / "LETTERS.TXT"), "new text");
  EXPECT_EQ(namesIn(d.path()), std::vector<std::string>{"LETTERS.TXT"});
  {
    AtomicFile f(d / "LETTERS.TXT");
    f.write("never committed");
  }
  EXPECT_EQ(readTextFile(d / "LETTERS.TXT"), "new text");
  EXPECT_EQ(namesIn(d.path()), std::vector<std::string>{"LETTERS.TXT"});
}

TEST(AtomicFile, AReplacedFileKeepsModeOwnerAndGroupButNoSetIdBits) {
  ScratchDir d;
  d.put("OUT.TXT", "old");
  // An owner and group other than those a new file gets: any for root, else
  // another group of the user where there is one.
  bool changed = false;
  if (::geteuid() == 0) {
    changed = ::chown((d / "OUT.TXT").c_str(), 4242, 4243) == 0;
  } else {
    std::vector<gid_t> groups(64);
    groups.resize(static_cast<std::size_t>(std::max(::getgroups(64, groups.data()), 0)));
    for (const gid_t g : groups)
      if (!changed && g != ::getegid()) changed = ::chown((d / "OUT.TXT").c_str(), static_cast<uid_t>(-1), g) == 0;
  }
  ASSERT_EQ(::chmod((d / "OUT.TXT").c_str(), 06640), 0);
  const struct stat before = statOf(d / "OUT.TXT");

  writeFileAtomically(d / "OUT.TXT", "new");
  const struct stat after = statOf(d / "OUT.TXT");
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  if (!changed) GTEST_SKIP() << "the user has one group only: the group kept is not shown";
}

TEST(AtomicFile, WritesThroughSymbolicLinksAndKeepsThem) {
  ScratchDir d;
  fs::create_directory(d / "real");
  d.put("real/letters.txt", "old");
  fs::create_symlink("real/letters.txt", d / "link.txt");  // relative to the link's folder
  fs::create_symlink(d / "link.txt", d / "link2.txt");     // a chain
  fs::create_symlink("real/new.txt", d / "dangling.txt");

  writeFileAtomically(d / "link2.txt", "through two links");
  writeFileAtomically(d / "dangling.txt", "made where it points");
  EXPECT_TRUE(fs::is_symlink(d / "link.txt"));
  EXPECT_TRUE(fs::is_symlink(d / "link2.txt"));
  EXPECT_TRUE(fs::is_symlink(d / "dangling.txt"));
  EXPECT_EQ(readTextFile(d / "real/letters.txt"), "through two links");
  EXPECT_EQ(readTextFile(d / "real/new.txt"), "made where it points");
  EXPECT_EQ(namesIn(d / "real"), (std::vector<std::string>{"letters.txt", "new.txt"}));

  fs::create_symlink("loop2", d / "loop1");
  fs::create_symlink("loop1", d / "loop2");
  EXPECT_THROW(writeFileAtomically(d / "loop1", "x"), OpenError);
}

TEST(AtomicFile, TheNextWriterInAFolderRemovesTemporariesOfWritersThatAreGone) {
  ScratchDir d;
  // A process that has ended (reaped) and one that runs (this one's parent).
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string gone = std::to_string(child), alive = std::to_string(::getppid());
  const std::vector<std::string> left = {
      ".LETTERS.TXT.~" + gone + ".0badcafe",  // this scheme
      "QUERIES.DBF.~" + gone + "_17",         // text files of older runs
  };
  const std::vector<std::string> kept = {
      ".NOTES.TXT.~" + alive + ".12345678",  // still being written
      "FORM.DBF.~new",                       // made under the directory's lock: only removed under it
      ".profile.~backup",
      "plain.txt",
  };
  for (const auto& n : left) d.put(n);
  for (const auto& n : kept) d.put(n);
  fs::create_directory(d / "other");
  d.put("other/" + left[0]);  // another folder is not touched

  writeFileAtomically(d / "OUT.TXT", "x");
  std::vector<std::string> expected = kept;
  expected.push_back("OUT.TXT");
  expected.push_back("other");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(d.path()), expected);
  EXPECT_EQ(namesIn(d / "other"), std::vector<std::string>{left[0]});

  EXPECT_EQ(removeLeftTemporariesUnderLock(d.path()), 1);
  EXPECT_FALSE(fs::exists(d / "FORM.DBF.~new"));
}

TEST(AtomicFile, AFileSizeLimitIsAWriteErrorThatLeavesNothing) {
  ScratchDir d;
  d.put("OUT.TXT", "old");
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      AtomicFile f(d / "OUT.TXT");
      f.write(std::string(8192, 'x'));
      f.commit();
      ::_exit(1);
    } catch (const OpenError& e) {
      ::_exit(e.description() == "Write error" && e.osError() == EFBIG ? 0 : 2);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readTextFile(d / "OUT.TXT"), "old");
  EXPECT_EQ(namesIn(d.path()), std::vector<std::string>{"OUT.TXT"});
}

TEST(AtomicFile, ASignalHandlerFindsTheTemporariesBeingWritten) {
  ScratchDir d;
  AtomicFile first(d / "A.TXT");
  EXPECT_FALSE(filesCommittedNoneInProgress());
  {
    AtomicFile second(d / "B.TXT");
    second.write("b");
    second.commit();
  }
  EXPECT_FALSE(filesCommittedNoneInProgress()) << "A.TXT is still being written";
  removeTemporariesInProgress();
  EXPECT_EQ(namesIn(d.path()), std::vector<std::string>{"B.TXT"});
  first.discard();
  EXPECT_TRUE(filesCommittedNoneInProgress());
}

}  // namespace
}  // namespace qd
