// Case-insensitive lookup, DOS wildcards, directory search order and whole
// text files.
#include "platform/files/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/core/errors.h"
#include "platform/files/file_descriptor.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

using test::ScratchDir;
namespace fs = std::filesystem;

std::string nameOf(const std::optional<std::string>& p) {
  return p ? fs::path(*p).lexically_relative(fs::path(*p).parent_path().parent_path()).string() : "<none>";
}

TEST(FileLookup, FindsAnExistingFileWhateverTheCase) {
  ScratchDir d;
  d.put("SALES.DBF");
  d.put("form.dbf");
  d.put("Mixed.Txt");
  fs::create_directory(d / "Data");
  d.put("Data/Inner.dbf");
  fs::create_directory(d / "dir.dbf");

  // The folder name that nameOf leaves in front of each file found.
  const std::string base = fs::path(d.path()).filename().string();
  struct Case {
    const char* asked;
    // nullptr means nothing may be found. "sales" is such a case: no extension is supplied for it.
    const char* found;
  } cases[] = {
      {"sales.dbf", "SALES.DBF"}, {"SALES.DBF", "SALES.DBF"}, {"Sales.Dbf", "SALES.DBF"},
      {"FORM.DBF", "form.dbf"},   {"mixed.TXT", "Mixed.Txt"}, {"nothing.dbf", nullptr},
      {"sales", nullptr},         {"dir.dbf", nullptr},  // a directory is not a file
      {"DIR.DBF", nullptr},
  };
  for (const auto& c : cases) {
    auto got = findFile(d / c.asked);
    EXPECT_EQ(nameOf(got), c.found ? base + "/" + c.found : "<none>") << c.asked;
    // Must agree with findFile, also in refusing directories.
    EXPECT_EQ(fileExists(d / c.asked), c.found != nullptr) << c.asked;
  }
  // Directories along the path are matched whatever their case too.
  auto inner = findFile(d / "DATA/INNER.DBF");
  ASSERT_TRUE(inner);
  // The path returned carries the spelling on disk for the folder as well as for the file.
  EXPECT_EQ(*inner, d / "Data/Inner.dbf");
}

TEST(FileLookup, PrefersTheExactNameAndIsStableWhenSeveralCasesExist) {
  ScratchDir d;
  // Needs a file system that tells case apart; on another the second put would overwrite this
  // file.
  d.put("a.txt", "lower");
  d.put("A.TXT", "upper");
  EXPECT_EQ(*findFile(d / "a.txt"), d / "a.txt");
  EXPECT_EQ(*findFile(d / "A.TXT"), d / "A.TXT");
  // Neither spelling is exact: the first in the sorted order, every time.
  EXPECT_EQ(*findFile(d / "A.txt"), d / "A.TXT");
}

TEST(FileLookup, RelativeNamesAreLookedUpInTheCurrentDirectory) {
  ScratchDir d;
  d.put("QUERIES.DBF");
  // The current directory belongs to the whole process, so both lookups run between the two
  // changes and it is restored before the checks, where a failing ASSERT would return early.
  const auto old = fs::current_path();
  fs::current_path(d.path());
  auto got = findFile("queries.dbf");
  auto search = directorySearch("*.dbf");
  fs::current_path(old);
  ASSERT_TRUE(got);
  // A relative name gives a relative result, with no folder put in front.
  EXPECT_EQ(*got, "QUERIES.DBF");
  EXPECT_EQ(search, std::vector<std::string>{"QUERIES.DBF"});
}

TEST(Wildcard, MatchesTheDosWay) {
  struct Case {
    // The whole name must match: "*a*b" fails on "xxaxxbxxc" because of the final c. A star may
    // stand for nothing, as in "*.dbf" with ".dbf", and *.* also takes names without a dot. In
    // "s*s.dbf" with "sales_s.dbf" the star has to run past an earlier s to reach the last one.
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.dbf", "SALES.DBF", true},
      {"*.DBF", "sales.dbf", true},
      {"*.dbf", "sales.dbt", false},
      {"*.*", "README", true},
      {"*.*", "a.b", true},
      {"*.TXT", "note.txt", true},
      {"*.TXT", "note.txt.bak", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"s*s.dbf", "SALES.DBF", true},
      {"s*s.dbf", "sales_s.dbf", true},
      {"c_*", "C_NORMCOL", true},
      {"*", "anything.at.all", true},
      {"*.dbf", ".dbf", true},
      {"x*", "", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b", "xxaxxbxxc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(DirectorySearch, ListsMatchingOrdinaryFilesInAStableOrder) {
  ScratchDir d;
  for (const char* n : {"c.Dbf", "B.DBF", "a.dbf", "notes.txt", "README", "ZZ.TXT", ".hidden.dbf"}) d.put(n);
  fs::create_directory(d / "sub.dbf");
  fs::create_symlink(d / "a.dbf", d / "link.dbf");

  using V = std::vector<std::string>;
  // The order ignores case; by plain bytes B.DBF would come first. A link to a file is listed, the
  // directory sub.dbf isn't.
  EXPECT_EQ(directorySearch(d / "*.dbf"), (V{"a.dbf", "B.DBF", "c.Dbf", "link.dbf"}));
  EXPECT_EQ(directorySearch(d / "*.TXT"), (V{"notes.txt", "ZZ.TXT"}));
  // Names that begin with a dot are left out unless the pattern begins with one too.
  EXPECT_EQ(directorySearch(d / "*.*"), (V{"a.dbf", "B.DBF", "c.Dbf", "link.dbf", "notes.txt", "README", "ZZ.TXT"}));
  EXPECT_EQ(directorySearch(d / ".*"), (V{".hidden.dbf"}));
  EXPECT_TRUE(directorySearch(d / "*.prn").empty());
  // A missing folder gives an empty list, not an error.
  EXPECT_TRUE(directorySearch(d / "missing/*.*").empty());
}

TEST(TextFiles, WriteThenReadIsByteExact) {
  ScratchDir d;
  std::string text =
      "Dear \xAE"
      "NAME\xAF,\r\n\x8D\n";
  // The length is passed because the text begins with a NUL, which would otherwise end it. The
  // 0x1A must not be taken for the end of the file when reading back.
  text += std::string("\0\x1A\xFF\xDD", 4);
  writeTextFile(d / "ERASEME.DOC", text);
  EXPECT_EQ(readTextFile(d / "eraseme.doc"), text);
  // Nothing but the file itself is left behind.
  EXPECT_EQ(directorySearch(d / "*.*"), std::vector<std::string>{"ERASEME.DOC"});
  writeTextFile(d / "empty.txt", "");
  EXPECT_EQ(readTextFile(d / "empty.txt"), "");
}

TEST(TextFiles, WritingReplacesAFileOfAnotherCaseAndKeepsItsMode) {
  ScratchDir d;
  d.put("note.txt", "old");
  ::chmod((d / "note.txt").c_str(), 0640);
  // The existing note.txt is the target, so no second file appears and the spelling on disk stays.
  writeTextFile(d / "NOTE.TXT", "new");
  EXPECT_EQ(directorySearch(d / "*.*"), std::vector<std::string>{"note.txt"});
  EXPECT_EQ(readTextFile(d / "note.txt"), "new");
  struct stat st {};
  ASSERT_EQ(::stat((d / "note.txt").c_str(), &st), 0);
  // The mask drops the file type bits that stat returns along with the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(TextFiles, DeleteAndErrors) {
  ScratchDir d;
  d.put("ERASEME.DOC");
  EXPECT_TRUE(deleteFile(d / "eraseme.doc"));
  EXPECT_FALSE(fileExists(d / "ERASEME.DOC"));
  EXPECT_FALSE(deleteFile(d / "ERASEME.DOC"));  // missing is not an error

  try {
    readTextFile(d / "missing.txt");
    FAIL() << "no error for a missing file";
  } catch (const OpenError& e) {
    EXPECT_EQ(e.osError(), ENOENT);
    // The error carries the path as it was asked for.
    EXPECT_EQ(e.detail(), d / "missing.txt");
  }
  // Missing parent folders are not created.
  EXPECT_THROW(writeTextFile(d / "no/such/dir/x.txt", "x"), OpenError);
}

TEST(TextFiles, ReadsPastOneChunkAndPassesOnAFailedRead) {
  ScratchDir d;
  // 204,807 bytes, with a different last byte, so that a lost or misplaced tail shows in the
  // comparison.
  std::string text(200 * 1024 + 7, 'x');
  text.back() = 'y';
  d.put("LONG.TXT", text);
  EXPECT_EQ(readTextFile(d / "long.txt"), text);
  // A read that fails (here: of a directory) gives its errno back.
  fs::create_directory(d / "DIR.TXT");
  // Opening a directory for reading succeeds; only the read itself fails. readChunks returns that
  // errno as its result.
  const FileDescriptor dir(::open((d / "DIR.TXT").c_str(), O_RDONLY));
  ASSERT_TRUE(dir.isOpen());
  EXPECT_EQ(readChunks(dir.get(), [](std::string_view) {}), EISDIR);
}

TEST(FileDescriptors, AWriteThatCannotGoOnSaysHowFarItGot) {
  // On Linux a write to this device fails with ENOSPC, which stands in for a full disk.
  FileDescriptor full(::open("/dev/full", O_WRONLY));
  ASSERT_TRUE(full.isOpen());
  // Cleared so that a value left by an earlier call can't satisfy the check below.
  errno = 0;
  // The result is the number of bytes written, here none of the three; the reason is left in
  // errno.
  EXPECT_EQ(writeAll(full.get(), "abc"), 0u);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(full.close(), 0);
  EXPECT_FALSE(full.isOpen());
  EXPECT_EQ(full.close(), 0);  // closing twice is harmless
}

TEST(PathHelpers, SplitNamesLikeDos) {
  EXPECT_EQ(baseName("data/sales.dbf"), "sales");
  EXPECT_EQ(baseName("FORM"), "FORM");
  EXPECT_EQ(baseName("a.b/c"), "c");
  // Only a dot in the last part of the path counts, so "a.b/c" has no extension, and neither has a
  // name whose single dot comes first. withExtension replaces an extension or adds one where there
  // is none, and keeps the case it is given.
  EXPECT_EQ(extension("data/sales.dbf"), ".dbf");
  EXPECT_EQ(extension("a.b/c"), "");
  EXPECT_EQ(extension(".profile"), "");
  EXPECT_EQ(withExtension("data/sales.dbf", ".DBT"), "data/sales.DBT");
  EXPECT_EQ(withExtension("FORM", ".DBF"), "FORM.DBF");
}

}  // namespace
}  // namespace qd
