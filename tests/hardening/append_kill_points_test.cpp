// An appended record killed at every point: `quilldoc forms import` run under
// strace, which kills it before its Nth write or its Nth flush to disk, for
// every N the import makes. After each kill the program, python3-dbfread
// (which reads up to the end mark), python3-dbf and pgdbf (which read the
// header's count) must see the same forms, and the next import must go on
// from there without writing over any of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/table/work_areas.h"
#include "platform/value/text.h"
#include "support/required_tool.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

namespace fs = std::filesystem;
const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";

using Forms = std::set<std::string>;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The live forms of FORM.DBF as each reader sees them ("" as the reader's
// name means the table layer), and the deleted ones as those that show
// them do.
struct Readings {
  std::map<std::string, Forms> live, deleted;
  std::string failure;
};

Readings readAll(const std::string& dir) {
  Readings r;
  try {
    auto t = Table::open(dir + "/FORM.DBF", OpenMode::ReadOnly);
    r.live["quilldoc"];
    r.deleted["quilldoc"];
    for (t->goTop(); !t->eof(); t->skip(1))
      (t->deleted() ? r.deleted : r.live)["quilldoc"].insert(std::string(rtrimView(t->raw(0))));
  } catch (const std::exception& e) {
    r.failure = std::string("quilldoc: ") + e.what();
    return r;
  }
  const auto py = test::runBinary("/usr/bin/python3", {"-c", R"(
import sys, dbf, dbfread
t = dbfread.DBF(sys.argv[1], encoding='latin-1', load=False)
for x in t: print('dbfread L', x['DESCRIPT'].rstrip())
for x in t.deleted: print('dbfread D', x['DESCRIPT'].rstrip())
u = dbf.Table(sys.argv[1], codepage='cp437')
u.open(dbf.READ_ONLY)
for x in u: print('dbf', 'D' if dbf.is_deleted(x) else 'L', x.descript.rstrip())
)",
                                                       dir + "/FORM.DBF"});
  if (py.code != 0) {
    r.failure = "python: " + py.err;
    return r;
  }
  r.live["dbfread"], r.live["dbf"], r.deleted["dbfread"], r.deleted["dbf"];
  for (const std::string& l : linesOf(py.out)) {
    const std::size_t a = l.find(' '), b = l.find(' ', a + 1);
    (l.substr(a + 1, 1) == "D" ? r.deleted : r.live)[l.substr(0, a)].insert(l.substr(b + 1));
  }
  const auto pg =
      test::runBinary("/usr/bin/pgdbf", {"-C", "-D", "-T", "-P", "-m", dir + "/FORM.DBT", dir + "/FORM.DBF"});
  if (pg.code != 0) {
    r.failure = "pgdbf: " + pg.err;
    return r;
  }
  bool inData = false;
  r.live["pgdbf"];
  for (const std::string& l : linesOf(pg.out)) {
    if (l.rfind("\\COPY", 0) == 0 || l.rfind("COPY", 0) == 0) inData = true;
    else if (l == "\\.") inData = false;
    else if (inData) r.live["pgdbf"].insert(std::string(rtrimView(l.substr(0, l.find('\t')))));
  }
  return r;
}

// Every reader sees `before` or `after` (one of them for all), and the form
// `inFlight` at most as a deleted record.
void expectAgreed(const Readings& r, const Forms& before, const Forms& after, const std::string& inFlight,
                  const std::string& when) {
  SCOPED_TRACE(when);
  ASSERT_EQ(r.failure, "");
  const Forms& ours = r.live.at("quilldoc");
  EXPECT_TRUE(ours == before || ours == after) << ::testing::PrintToString(ours);
  for (const auto& [reader, forms] : r.live) EXPECT_EQ(forms, ours) << reader << " sees other forms";
  // A record the kill left half made is at most a deleted one, to those that
  // count it at all.
  EXPECT_EQ(r.deleted.at("dbf"), r.deleted.at("quilldoc"));
  for (const auto& [reader, forms] : r.deleted)
    for (const std::string& f : forms) EXPECT_EQ(f, inFlight) << reader << " has the deleted " << f;
}

TEST(AppendKillPoints, EveryReaderSeesTheSameFormsAfterAKillAtAnyWrite) {
  QD_REQUIRE_TOOL(fs::exists("/usr/bin/strace"), "strace");
  QD_REQUIRE_TOOL(fs::exists("/usr/bin/pgdbf"), "pgdbf");
  QD_REQUIRE_TOOL(test::runBinary("/usr/bin/python3", {"-c", "import dbf, dbfread"}).code == 0,
                  "python3-dbf, python3-dbfread");
  test::ScratchDir d;
  std::ofstream(d / "letter.txt") << "Dear sir,\nthe letter.\n";
  const std::string base = d / "base";
  fs::create_directory(base);
  // `forms import FORM` run in `dir`, under the `tracer` command when given.
  auto import = [&](const std::string& dir, const std::string& form, const std::vector<std::string>& tracer) {
    std::vector<std::string> sh = {"-c", "cd \"$0\" && exec \"$@\"", dir};
    sh.insert(sh.end(), tracer.begin(), tracer.end());
    sh.insert(sh.end(), {kQuilldoc, "forms", "import", form, d / "letter.txt"});
    test::ProcessOptions o;
    // The leak check cannot run traced; the run's other sanitizer options stay.
    const char* asan = std::getenv("ASAN_OPTIONS");
    if (!tracer.empty())
      o.setEnv = {std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0"};
    return test::runBinary("/bin/sh", sh, o);
  };
  ASSERT_EQ(import(base, "FIRST", {}).code, 0);

  int kills = 0;
  for (const char* call : {"pwrite64", "fsync"}) {
    for (int n = 1; n < 100; ++n) {
      const std::string dir = d / (std::string(call) + std::to_string(n));
      fs::create_directory(dir);
      for (const char* f : {"FORM.DBF", "FORM.DBT"}) fs::copy_file(base + "/" + f, dir + "/" + f);
      const auto r = import(dir, "SECOND",
                            {"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", std::string("trace=") + call, "-e",
                             std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(n)});
      const std::string when = std::string("killed before ") + call + " " + std::to_string(n);
      expectAgreed(readAll(dir), {"FIRST"}, {"FIRST", "SECOND"}, "SECOND", when);
      // The next import goes on from what the kill left.
      ASSERT_EQ(import(dir, "THIRD", {}).code, 0) << when;
      const Readings next = readAll(dir);
      const Forms& ours = next.live.at("quilldoc");
      EXPECT_TRUE(ours.count("FIRST") && ours.count("THIRD")) << when << ::testing::PrintToString(ours);
      expectAgreed(next, ours, ours, "SECOND", when + ", then an import");
      if (HasFailure() || r.code == 0) break;  // the import ran to its end: no later point
      ASSERT_EQ(r.signal, SIGKILL) << when << ": " << r.code << " " << r.err;  // strace ends as its tracee did
      ++kills;
    }
  }
  EXPECT_GE(kills, 5) << "the import was killed at its writes and flushes";
}

}  // namespace
}  // namespace qd
