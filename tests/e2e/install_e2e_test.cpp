// What `make install` and the package carry besides the program: the manual
// page (rendered without a warning by groff and mandoc), the bash
// completion (run as bash runs it), and the install itself into a DESTDIR
// under a PREFIX.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/required_tool.h"
#include "support/run_binary.h"
#include "support/screen_script.h"

namespace qd {
namespace {

// These tests drive finished build output from outside: each check reads a file directly or runs a
// program through test::runBinary and compares its exit code and captured output. The manual page
// and the completion script come from the source tree, the program and the install rules from the
// build tree. The tests share only these two paths, so they can run in any order.
const std::string kSource = QD_SOURCE_DIR;
const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";

TEST(ManualPage, RendersWithoutAWarning) {
  const auto groff = test::runBinary("/usr/bin/groff", {"-ww", "-man", "-Tutf8", "-z", kSource + "/quilldoc.1"});
  EXPECT_EQ(groff.code, 0);
  EXPECT_EQ(groff.err, "");
  QD_REQUIRE_TOOL(std::filesystem::exists("/usr/bin/mandoc"), "mandoc");
  const auto mandoc = test::runBinary("/usr/bin/mandoc", {"-Tlint", "-W", "style", kSource + "/quilldoc.1"});
  EXPECT_EQ(mandoc.code, 0) << mandoc.out << mandoc.err;
  EXPECT_EQ(mandoc.out + mandoc.err, "");
}

TEST(ManualPage, NamesEveryCommandAndEnvironmentVariable) {
  std::ifstream in(kSource + "/quilldoc.1");
  const std::string page((std::istreambuf_iterator<char>(in)), {});
  for (const char* word : {"print",
                           "count",
                           "forms",
                           "queries",
                           "mail",
                           "QUILLDOC_SMTP",
                           "QUILLDOC_PRINTER",
                           "QUILLDOC_ENCODING",
                           "QUILLDOC_THREADS",
                           "QUILLDOC_CODEPAGE",
                           "\\-\\-codepage",
                           "EXIT STATUS",
                           ".SH FORM LETTERS",
                           ".SH EXPRESSIONS",
                           ".SH KEYS",
                           ".SH BUGS",
                           "QLIKE",
                           "FORM.DBF",
                           "QUERIES.DBF",
                           "\\-\\-dry\\-run",
                           "\\-\\-encoding",
                           "\\-\\-records"})
    EXPECT_NE(page.find(word), std::string::npos) << word;
  // The least terminal is 80 x 24, as the program takes it.
  EXPECT_NE(page.find("at least 80 columns by 24 lines"), std::string::npos);
  EXPECT_EQ(page.find("by 25 lines"), std::string::npos);
}

// cron has no line continuation: every entry of the examples is one line,
// in the manual page and in the README.
TEST(ManualPage, CrontabEntriesAreOneLineEach) {
  for (const std::string& path : {kSource + "/quilldoc.1", kSource + "/README.md"}) {
    std::ifstream in(path);
    int entries = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("0 6 1 * *", 0) != 0) continue;
      ++entries;
      EXPECT_NE(line.find("output reminders"), std::string::npos) << path << ": the whole command on the line";
      EXPECT_NE(line.back(), '\\') << path << ": an entry continued on the next line";
      EXPECT_EQ(line.find("\\e"), std::string::npos) << path << ": an entry continued on the next line";
    }
    EXPECT_EQ(entries, 1) << path;
  }
}

TEST(Install, PutsTheProgramItsPageAndItsCompletionUnderPrefixInDestdir) {
  test::TempWorkDir dir;
  // A build tree of the test's own, holding this build's program and page:
  // an install writes its install_manifest.txt into the tree it installs
  // from, and the shared tree may be another user's or in use by another run.
  const std::string copy = dir.path() + "/build";
  const auto configured = test::runBinary(
      "/usr/bin/cmake",
      {"-S", kSource, "-B", copy, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DQD_TESTS=OFF", "-DQD_BENCH=OFF"});
  ASSERT_EQ(configured.code, 0) << configured.out << configured.err;
  // Every built file the copy's install script takes from its own tree
  // comes from this build (the program, its parts, the compressed page).
  std::ifstream script(copy + "/cmake_install.cmake");
  const std::string rules((std::istreambuf_iterator<char>(script)), {});
  const std::string from = "\"" + copy + "/";
  int built = 0;
  for (std::size_t at = rules.find(from); at != std::string::npos; at = rules.find(from, at + 1)) {
    const std::size_t start = at + from.size();
    const std::string name = rules.substr(start, rules.find('"', start) - start);
    // Skipped: a file of the copy's own (a sub-folder's script, one named
    // twice) and the manifest the install writes.
    if (name.find('$') != std::string::npos || std::filesystem::exists(copy + "/" + name)) continue;
    std::filesystem::copy_file(std::string(QD_BINARY_DIR "/") + name, copy + "/" + name);
    ++built;
  }
  ASSERT_GE(built, 2) << "the program and its page at least";
  test::ProcessOptions o;
  o.setEnv = {"DESTDIR=" + dir.path() + "/root"};
  const auto r = test::runBinary("/usr/bin/cmake", {"--install", copy, "--prefix", "/opt/qd"}, o);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(std::filesystem::exists(copy + "/install_manifest.txt"));
  const std::string root = dir.path() + "/root/opt/qd";
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/bin/quilldoc"));
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/lib/quilldoc/quilldoc-screen.so"));
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/lib/quilldoc/quilldoc-pdf.so"));
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/lib/quilldoc/quilldoc-mail.so"));
  // The installed program finds its screen part: without a terminal it
  // gets as far as asking the backend for one.
  const auto screen = test::runBinary(root + "/bin/quilldoc", {});
  EXPECT_EQ(screen.code, 1);
  EXPECT_EQ(screen.err, "quilldoc: the program needs a terminal (stdin and stdout)\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/share/man/man1/quilldoc.1.gz"));
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/share/bash-completion/completions/quilldoc"));
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/share/doc/quilldoc/copyright"));
  const auto changelog = test::runBinary("/bin/sh", {"-c", "gzip -dc \"$0\" | dpkg-parsechangelog -l - -S Version",
                                                     root + "/share/doc/quilldoc/changelog.gz"});
  EXPECT_EQ(changelog.out, "1.0.0\n") << changelog.err;
  // Linked as Debian hardens programs: relocations bound at load.
  const auto dynamic = test::runBinary("/usr/bin/readelf", {"-d", root + "/bin/quilldoc"});
  EXPECT_NE(dynamic.out.find("BIND_NOW"), std::string::npos) << dynamic.out;

  if (std::filesystem::exists("/usr/bin/man")) {  // else groff alone renders it above
    const auto man = test::runBinary("/usr/bin/man", {"-l", root + "/share/man/man1/quilldoc.1.gz"});
    EXPECT_EQ(man.code, 0) << man.err;
    EXPECT_NE(man.out.find("quilldoc print"), std::string::npos);
  }
  // make uninstall takes it all away again, the program's folders too.
  const auto removed = test::runBinary(
      "/usr/bin/make", {"-s", "-C", kSource, "uninstall", "BUILD_RELEASE=" + copy, "DESTDIR=" + dir.path() + "/root"});
  EXPECT_EQ(removed.code, 0) << removed.out << removed.err;
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path() + "/root"))
    if (!e.is_directory()) left.push_back(e.path().string());
  EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
  EXPECT_FALSE(std::filesystem::exists(root + "/lib/quilldoc"));
  EXPECT_FALSE(std::filesystem::exists(root + "/share/doc/quilldoc"));
  const auto again = test::runBinary(
      "/usr/bin/make", {"-s", "-C", kSource, "uninstall", "BUILD_RELEASE=" + copy, "DESTDIR=" + dir.path() + "/root"});
  EXPECT_NE(again.code, 0) << "nothing installed: said so";

  // The Debian package of that tree passes lintian without an error, and a
  // release build is fortified.
  const auto packed = test::runBinary("/bin/sh", {"-c", "cd \"$0\" && cpack -G DEB", copy});
  ASSERT_EQ(packed.code, 0) << packed.out << packed.err;
  std::ifstream commands(copy + "/compile_commands.json");
  const std::string flags((std::istreambuf_iterator<char>(commands)), {});
  EXPECT_NE(flags.find("-D_FORTIFY_SOURCE=2"), std::string::npos);
  QD_REQUIRE_TOOL(std::filesystem::exists("/usr/bin/lintian"), "lintian");
  const auto lint = test::runBinary("/bin/sh", {"-c", "lintian --no-tag-display-limit \"$0\"/package/*.deb", copy});
  EXPECT_EQ(("\n" + lint.out).find("\nE: "), std::string::npos) << lint.out;
}

TEST(BashCompletion, CompletesCommandsActionsOptionsFormsAndQueries) {
  test::TempWorkDir dir;
  test::createTable("CUSTOMER.DBF", {test::charField("NAME", 20)}, {{Value::chr("ANNA")}});
  test::createTable("FORM.DBF", {test::charField("DESCRIPT", 50), test::memoField("MEMO_ORIG")},
                    {{Value::chr("PAYMENT REMINDER"), Value::memo("x")}, {Value::chr("THANKS"), Value::memo("y")}});
  test::createTable("QUERIES.DBF",
                    {test::charField("DBF", 12), test::charField("DES", 30), test::charField("FQUERY", 220)},
                    {{Value::chr("CUSTOMER"), Value::chr("OVERDUE"), Value::chr("NAME='A'")}});
  std::filesystem::create_directory("data");
  test::createTable("data/orders.dbf", {test::charField("NAME", 20)}, {});
  // Each line: the words of the command line (the last one being completed) -> the completions.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"pr", "[print]"},
      {"print CUSTOMER --form pay", "[PAYMENT\\ REMINDER]"},
      {"print CUSTOMER --form ''", "[PAYMENT\\ REMINDER] [THANKS]"},
      {"print CUSTOMER --query o", "[OVERDUE]"},
      {"print CUSTOMER --dr", "[--dry-run]"},
      {"print CUSTOMER --encoding u", "[utf-8]"},
      {"print CUS", "[CUSTOMER.DBF]"},
      // Tables in any case; the library and the query store are no data tables.
      {"print cus", "[CUSTOMER.DBF]"},
      {"count ''", "[CUSTOMER.DBF] [data]"},
      {"queries f", "[]"},
      {"print data/o", "[data/orders.dbf]"},
      {"c", "[count] [CUSTOMER.DBF]"},
      {"forms ''", "[list] [show] [export] [import] [rename] [delete] [convert]"},
      {"forms show t", "[THANKS]"},
      {"queries CUSTOMER ''", "[list] [show] [delete]"},
      {"queries CUSTOMER show ''", "[OVERDUE]"},
  };
  for (const auto& [line, want] : cases) {
    const std::string script =
        "shopt -s extglob; source '" + kSource + "/completion/quilldoc.bash'; " + "COMP_WORDS=('" + kQuilldoc + "' " +
        line + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); " + "_quilldoc; printf '[%s] ' \"${COMPREPLY[@]}\"";
    const auto r = test::runBinary("/bin/bash", {"--norc", "-c", script});
    EXPECT_EQ(r.code, 0) << line << r.err;
    EXPECT_EQ(r.out, want + " ") << line;
  }
}

}  // namespace
}  // namespace qd
