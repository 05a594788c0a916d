// Appends from two processes at once, and from a table handle that has not
// seen the other process's records, lose nothing: each append re-reads the
// header under the lock.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "platform/table/work_areas.h"
#include "support/scratch_dir.h"
#include "table_test_util.h"

namespace qd {
namespace {

using namespace qd::test;

constexpr int kWriters = 3;
constexpr int kEach = 60;

std::string memoFor(int writer, int i) {
  // Lengths around a block so memos of different writers interleave in the .DBT.
  return "memo " + std::to_string(writer) + "-" + std::to_string(i) +
         std::string(static_cast<std::size_t>(300 + 97 * (i % 5)), static_cast<char>('a' + writer));
}

// Child: waits for the start signal, appends its records, exits 0 on success.
[[noreturn]] void appendFromChild(const std::string& path, int writer, int startFd) {
  int status = 0;
  try {
    char go;
    if (::read(startFd, &go, 1) < 0) ::_exit(3);
    auto t = Table::open(path, OpenMode::ReadWrite);
    for (int i = 0; i < kEach; ++i)
      t->append(
          {{0, Value::chr(std::to_string(writer) + "-" + std::to_string(i))}, {1, Value::memo(memoFor(writer, i))}});
  } catch (...) {
    status = 1;
  }
  ::_exit(status);
}

TEST(AppendLock, ConcurrentWritersNeverOverwriteEachOther) {
  ScratchDir d;
  const std::string path = d / "FORM.DBF";
  Table::create(path, {{"DESCRIPT", 'C', 50, 0, 0}, {"MEMO_ORIG", 'M', 10, 0, 0}});
  auto stale = Table::open(path, OpenMode::ReadWrite);  // opened before the others write
  auto browsing = Table::open(path, OpenMode::ReadWrite);

  int pipeFd[2];
  ASSERT_EQ(::pipe(pipeFd), 0);
  std::vector<pid_t> kids;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipeFd[1]);
      appendFromChild(path, w, pipeFd[0]);
    }
    kids.push_back(pid);
  }
  ::close(pipeFd[0]);
  ::close(pipeFd[1]);  // end of file on the pipe: every child starts at once
  for (pid_t pid : kids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  browsing->goTop();  // takes up what the others appended
  EXPECT_EQ(browsing->recCount(), kWriters * kEach + 0u);
  EXPECT_EQ(stale->recCount(), 0u);
  stale->append({{0, Value::chr("last")}, {1, Value::memo("after all of them")}});
  EXPECT_EQ(stale->recCount(), kWriters * kEach + 1u);
  EXPECT_EQ(stale->recNo(), kWriters * kEach + 1u);

  auto t = Table::open(path, OpenMode::ReadOnly);
  ASSERT_EQ(t->recCount(), kWriters * kEach + 1u);
  std::set<std::string> seen;
  std::set<std::string> blocks;
  for (t->goTop(); t->recNo() <= kWriters * kEach; t->skip()) {
    std::string name = t->value(0).str();
    name.erase(name.find(' '));
    const auto dash = name.find('-');
    const int w = std::stoi(name.substr(0, dash)), i = std::stoi(name.substr(dash + 1));
    EXPECT_EQ(t->value(1).str(), memoFor(w, i)) << name;
    EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    EXPECT_TRUE(blocks.insert(std::string(t->raw(1))).second) << "memo block shared";
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWriters * kEach));
  EXPECT_EQ(t->value(0).str(), pad("last", 50));
  EXPECT_EQ(t->value(1).str(), "after all of them");
  // One end mark after the last record, and the file ends there.
  const std::string b = fileBytes(path);
  EXPECT_EQ(b.size(), le16(b, 8) + (kWriters * kEach + 1u) * le16(b, 10) + 1);
  EXPECT_EQ(b.back(), '\x1A');
}

}  // namespace
}  // namespace qd
