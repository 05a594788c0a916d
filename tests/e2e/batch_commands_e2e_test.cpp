// The batch commands run as a script runs them: the real binary, its exit
// status, standard output and standard error. The letters of `quilldoc
// print` are compared with the file the interactive print run (driven
// headlessly, in the same process) writes for the same form and records, and
// with the letters as the formatter's rules give them; `count` with the
// query builder's count; the form library's export and import with each
// other; every refusal with its message, its status, and the files left.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "forms/form_store.h"
#include "platform/core/terminal_charset.h"
#include "platform/value/text.h"

#include "shell/shell_fixture.h"
#include "support/cups_test_server.h"
#include "support/data_table_guard.h"
#include "support/pty_run.h"
#include "support/required_tool.h"
#include "support/run_binary.h"

namespace qd::shelltest {
namespace {

using key::Down;
using key::End;
using key::Enter;
using key::Home;

const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";
const std::string kFiveBreaks = "\r\n\r\n\r\n\r\n\r\n";
// The second form: the first with a line of letters from the upper half of
// code page 437 (u umlaut, sharp s, a guillemet, mu and the no-break space).
const std::string kGreeting = kLetter +
                              "\r\nGr\x81\xE1"
                              "e \xAE"
                              "CITY\xAF \xAB\xE6\xFF";

// Snapshots taken before and after a command are compared to find stray files, temporary ones
// included. A set makes the directory's order irrelevant. Contents are not compared, so a test
// that cares about them reads the file as well.
std::set<std::string> filesHere() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

// The text becomes the standard input of the command, for the imports that name "-" as their file.
test::ProcessOptions stdinOf(std::string text) {
  test::ProcessOptions o;
  o.input = std::move(text);
  return o;
}

// Builds the expected output for the given record numbers, counted from 1, in the order given. It
// matches runs of the REMINDER form with --width 40, so a test that compares with it has to pass
// that width.
std::string letters(std::initializer_list<std::size_t> recnos) {
  std::string out;
  for (std::size_t r : recnos) out += expectedLetter(r) + kFiveBreaks;
  return out;
}

class BatchE2E : public ShellScenario {
 protected:
  // The base class goes first because the forms are written into the directory it prepares. Their
  // order counts: REMINDER is row 1 and GREETING row 2 for interactiveFile().
  void SetUp() override {
    ShellScenario::SetUp();
    makeForms({{"REMINDER", kLetter}, {"GREETING", kGreeting}});
  }

  test::ProcessResult quilldoc(const std::vector<std::string>& args, const test::ProcessOptions& o = {}) {
    return test::runBinary(kQuilldoc, args, o);
  }

  // The interactive print run at width 40 of form `formRow` (1 or 2) to
  // QUILLDOC.PRN, `count` letters, with the query (when one is set) or over
  // all records; the file it wrote.
  std::string interactiveFile(int formRow, std::string_view count) {
    keys({'O', 'F'});
    typeText("40");
    keys({Enter, 'S'});
    for (int i = 1; i < formRow; ++i) keys({Down});
    keys({Enter, 'P'});
    typeText(count);
    keys({Enter, Enter});                                 // the count; QUILLDOC.PRN, as proposed
    if (runtime().vars.find("QUERY_EXP")) keys({Enter});  // use the query: YES
    keys({'Q', ' '});
    EXPECT_EQ(run({"CUSTOMER"}).code, 0);
    std::string file = readFile("QUILLDOC.PRN");
    std::filesystem::remove("QUILLDOC.PRN");
    return file;
  }
};

TEST_F(BatchE2E, PrintToAFileIsWhatTheInteractiveRunWrites) {
  // 9999 is more than the table holds, so the run prints a letter for each customer.
  const std::string screen = interactiveFile(1, "9999");
  const auto r = quilldoc({"print", "customer", "--form", "reminder", "--width", "40", "--output", "OUT.PRN"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "") << "no progress bar when stderr is not a terminal";
  // The first comparison ties the two programs together. The one with expectedLetter() below is
  // independent of both, so a mistake they share would still show.
  EXPECT_EQ(readFile("OUT.PRN"), screen);
  std::string all;
  for (std::size_t n = 1; n <= customers().size(); ++n) all += expectedLetter(n) + kFiveBreaks;
  EXPECT_EQ(screen, all);
}

TEST_F(BatchE2E, PrintByAnExpressionIsWhatTheInteractiveQueryRunWrites) {
  // The variable carries two leading blanks, as the saved queries in these tests do, while --where
  // gets the bare expression. Both must select the same records.
  runtime().vars.declarePublic("QUERY_EXP") = Value::chr("  (CITY=\"BOSTON\")");
  const std::string screen = interactiveFile(1, "3");
  const auto r = quilldoc({"print", "CUSTOMER", "--form=REMINDER", "--where", "(CITY=\"BOSTON\")", "--limit=3",
                           "--width=40", "-o", "OUT.PRN"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(readFile("OUT.PRN"), screen);
  // Boston has records 4, 9, 17 and 20; the limit of 3 cuts off the last.
  EXPECT_EQ(screen, letters({4, 9, 17}));
}

TEST_F(BatchE2E, Utf8OutputIsTheInteractiveUtf8FileAndDecodesBackToTheCodePage) {
  ::setenv("QUILLDOC_ENCODING", "utf-8", 1);
  const std::string screen = interactiveFile(2, "9999");
  ::unsetenv("QUILLDOC_ENCODING");
  const auto utf8 = quilldoc({"print", "CUSTOMER", "--form", "greeting", "--width", "40", "--encoding", "utf-8"});
  const auto cp437 = quilldoc({"print", "CUSTOMER", "--form", "greeting", "--width", "40"});
  ASSERT_EQ(utf8.code, 0) << utf8.err;
  ASSERT_EQ(cp437.code, 0) << cp437.err;
  EXPECT_EQ(utf8.out, screen);
  EXPECT_NE(utf8.out.find("Gr\xC3\xBC\xC3\x9F"
                          "e"),
            std::string::npos)
      << "u umlaut and sharp s in UTF-8";
  EXPECT_NE(cp437.out.find("Gr\x81\xE1"
                           "e"),
            std::string::npos);
  // Python's own code page table as the judge of the conversion.
  std::ofstream("utf8.txt", std::ios::binary) << utf8.out;
  const auto decoded = test::runBinary(
      "/usr/bin/python3",
      {"-c",
       "import sys; sys.stdout.buffer.write(open('utf8.txt', encoding='utf-8', newline='').read().encode('cp437'))"});
  ASSERT_EQ(decoded.code, 0) << decoded.err;
  EXPECT_EQ(decoded.out, cp437.out);
}

TEST_F(BatchE2E, PrintSelectsRecordsByQueryListStartAndLimit) {
  test::createTable("QUERIES.DBF",
                    {test::charField("DBF", 12), test::charField("DES", 30), test::charField("FQUERY", 220)},
                    {{Value::chr("CUSTOMER"), Value::chr("BOSTON"), Value::chr("  (CITY=\"BOSTON\")")},
                     {Value::chr("OTHER"), Value::chr("AKRON"), Value::chr("(CITY=\"AKRON\")")},
                     {Value::chr("CUSTOMERS"), Value::chr("AKRON"), Value::chr("(CITY=\"AKRON\")")}});
  struct Case {
    std::vector<std::string> selection;
    std::string letters;
  } cases[] = {
      {{"--query", "boston"}, letters({4, 9, 17, 20})},
      {{"--query", " Akron "}, letters({2, 6, 10, 13, 16, 21, 24})},  // saved under CUSTOMERS: begins with CUSTOMER
      {{"--where", "CITY='AKRON'", "--start", "10", "--limit", "2"}, letters({10, 13})},
      {{"--records", "7,2,10-11,2"}, letters({2, 7, 10, 11})},
      {{"--records", "3-8", "--start", "5", "--limit", "2"}, letters({5, 6})},
      {{"--start", "24"}, letters({24, 25})},
      {{"--start", "26"}, ""},
      {{"--where", "AMOUNT > 5000"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"print", "CUSTOMER", "--form", "REMINDER", "--width", "40"};
    args.insert(args.end(), c.selection.begin(), c.selection.end());
    args.push_back("-o-");
    const auto r = quilldoc(args);
    EXPECT_EQ(r.code, 0) << c.selection[0] << ' ' << c.selection[1] << ": " << r.err;
    EXPECT_EQ(r.out, c.letters) << c.selection[0] << ' ' << c.selection[1];
  }
}

TEST_F(BatchE2E, DryRunListsTheRecordsAndWritesNothing) {
  const auto before = filesHere();
  const auto r = quilldoc({"print", "CUSTOMER", "--form", "REMINDER", "--where", "CITY='BOSTON'", "-n", "-o", "X.PRN"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The dry run lists record numbers, one to a line, then the total. X.PRN is named on the command
  // line but must not appear in the snapshot below.
  EXPECT_EQ(r.out, "4\n9\n17\n20\n4 letters\n");
  const auto one = quilldoc({"print", "CUSTOMER", "--form", "REMINDER", "--records", "3", "--dry-run"});
  // The total uses the singular for one letter, and no output file has to be named.
  EXPECT_EQ(one.out, "3\n1 letter\n");
  EXPECT_EQ(filesHere(), before);
}

TEST_F(BatchE2E, AnExistingFileIsReplacedOnlyWithForce) {
  std::ofstream("OUT.PRN") << "old";
  const auto refused = quilldoc({"print", "CUSTOMER", "--form", "REMINDER", "--records", "1", "-o", "out.prn"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("OUT.PRN: the file exists (--force replaces it)"), std::string::npos) << refused.err;
  EXPECT_EQ(readFile("OUT.PRN"), "old");
  const auto forced =
      quilldoc({"print", "CUSTOMER", "--form", "REMINDER", "--width", "40", "--records", "1", "-f", "-o", "out.prn"});
  EXPECT_EQ(forced.code, 0) << forced.err;
  EXPECT_EQ(readFile("OUT.PRN"), letters({1})) << "replaced under the name it has";
  EXPECT_FALSE(fileThere("out.prn"));
  // A link is written through, as an editor saves: the link stays, its
  // target gets the letters and keeps its mode, without set-ID bits.
  std::filesystem::create_directory("kept");
  std::ofstream("kept/letters.txt") << "old";
  ::chmod("kept/letters.txt", 06640);
  std::filesystem::create_symlink("kept/letters.txt", "LINK.PRN");
  const auto through =
      quilldoc({"print", "CUSTOMER", "--form", "REMINDER", "--width", "40", "--records", "1", "-f", "-o", "LINK.PRN"});
  EXPECT_EQ(through.code, 0) << through.err;
  EXPECT_TRUE(std::filesystem::is_symlink("LINK.PRN"));
  EXPECT_EQ(readFile("kept/letters.txt"), letters({1}));
  struct stat st {};
  ASSERT_EQ(::stat("kept/letters.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("kept"), std::filesystem::directory_iterator()), 1);
}

TEST_F(BatchE2E, AFailureOnTheWayLeavesNoFileAndTheOldOneAsItWas) {
  std::ofstream("OUT.PRN") << "old";
  const auto before = filesHere();
  // True for records 1 and 2, then no logical value: the run stops at record 3.
  const auto r = quilldoc(
      {"print", "CUSTOMER", "--form", "REMINDER", "--where", "IIF(RECNO()<3, .T., \"x\")", "-f", "-o", "OUT.PRN"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("CUSTOMER.DBF: record 3: "), std::string::npos) << r.err;
  EXPECT_EQ(readFile("OUT.PRN"), "old");
  EXPECT_EQ(filesHere(), before) << "no temporary file left";
  const auto count = quilldoc({"count", "CUSTOMER", "--where", "IIF(RECNO()<3, .T., \"x\")"});
  EXPECT_EQ(count.code, 1);
  EXPECT_EQ(count.out, "");
  EXPECT_NE(count.err.find("CUSTOMER.DBF: record 3: "), std::string::npos) << "named as print names it: " << count.err;
}

TEST_F(BatchE2E, AFileSizeLimitIsAWriteErrorAndKilledRunsLeaveNothingForLong) {
  std::ofstream("OUT.PRN") << "old";
  // The temporary of a run that was killed: the next run writing here removes it.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string left = ".OUT.PRN.~" + std::to_string(gone) + ".0badcafe";
  std::ofstream(left) << "half a letter";
  const auto before = filesHere();
  const auto r = test::runBinary("/bin/sh", {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"", kQuilldoc, "print", "CUSTOMER",
                                             "--form", "REMINDER", "-f", "-o", "OUT.PRN"});
  EXPECT_EQ(r.signal, 0) << "not killed by SIGXFSZ";
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("OUT.PRN: Write error: " + std::string(std::strerror(EFBIG))), std::string::npos) << r.err;
  EXPECT_EQ(readFile("OUT.PRN"), "old");
  auto expected = before;
  expected.erase(left);
  EXPECT_EQ(filesHere(), expected);
}

// A table big enough to take a while: NAME C20, written byte by byte.
void writeBigTable() {
  constexpr std::uint32_t kRecords = 500000;
  std::string dbf(32, '\0');
  dbf[0] = 0x03;
  dbf[1] = 125, dbf[2] = 1, dbf[3] = 1;
  for (std::size_t i = 0; i < 4; ++i) dbf[4 + i] = static_cast<char>((kRecords >> (8 * i)) & 0xFF);
  dbf[8] = 65, dbf[10] = 21;  // header 32 + 32 + 1 bytes; records 1 + 20
  std::string field(32, '\0');
  field.replace(0, 4, "NAME");
  field[11] = 'C', field[16] = 20;
  dbf += field + "\r";
  for (std::uint32_t i = 0; i < kRecords; ++i) dbf += " NAME " + std::to_string(1000000 + i) + std::string(7, ' ');
  dbf += '\x1A';
  std::ofstream("BIG.DBF", std::ios::binary) << dbf;
}

TEST_F(BatchE2E, AnInterruptedRunRemovesItsFileAndEndsByTheSignal) {
  writeBigTable();
  const auto before = filesHere();
  test::ProcessOptions o;
  o.interruptAfterMs = 200;
  const auto r = quilldoc({"print", "BIG", "--form", "REMINDER", "-o", "OUT.PRN"}, o);
  EXPECT_EQ(r.signal, SIGINT) << "exit " << r.code << ": " << r.err;
  EXPECT_EQ(filesHere(), before) << "neither the file nor its temporary file";
}

// Letters to a pipe nobody reads: the write blocks, and SIGTERM ends the
// run all the same.
TEST_F(BatchE2E, AWriteBlockedOnAFullPipeDoesNotHoldOffTheSignal) {
  writeBigTable();
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::execl(kQuilldoc.c_str(), kQuilldoc.c_str(), "print", "BIG", "--form", "REMINDER", "-o", "-",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ::usleep(500 * 1000);  // the pipe is full long before this
  ::kill(pid, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 200 && ended == 0; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == 0) ::usleep(50 * 1000);
  }
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "SIGTERM was held off by the blocked write";
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  }
  ::close(out[0]);
}

// Text from files on a terminal: escaped and in the terminal's character
// set (UTF-8 here); to a pipe byte for byte. Messages are escaped always.
// Descriptions match without regard to case, accented letters too.
TEST_F(BatchE2E, TextFromFilesNeverReachesTheTerminalRaw) {
  const std::string text =
      "Dear \x1B[2J\x81"
      "ber \xAE"
      "CITY\xAF,\r\nline two";
  makeForms({{"\x1B]2;PWN\x07 NOTICE", "x"}, {"GR\x9ASSE", text}});
  auto onTerminal = [&](std::vector<std::string> args, bool errToo = false) {
    return test::runOnTerminal(kQuilldoc, args, errToo);
  };
  const auto list = onTerminal({"forms", "list"});
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.terminal, "\\x1B]2;PWN\\x07 NOTICE\nGR\xC3\x9CSSE\n");
  EXPECT_EQ(quilldoc({"forms", "list"}).out, "\x1B]2;PWN\x07 NOTICE\nGR\x9ASSE\n") << "a pipe gets the bytes";

  const auto show = onTerminal({"forms", "show", "gr\xC3\xBCsse"});  // typed in small letters, in UTF-8
  EXPECT_EQ(show.code, 0) << show.err;
  EXPECT_EQ(show.terminal,
            "Dear \\x1B[2J\xC3\xBC"
            "ber \xC2\xAB"
            "CITY\xC2\xBB,\nline two");
  EXPECT_EQ(quilldoc({"forms", "show", "GR\xC3\x9CSSE"}).out, text);
  EXPECT_EQ(onTerminal({"forms", "export", "grüsse", "-"}).terminal, show.terminal) << "export to a terminal is a show";
  EXPECT_EQ(quilldoc({"forms", "export", "grüsse", "-"}).out, text);

  const auto missing = quilldoc({"forms", "show", "\x1B[31mRED"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "quilldoc forms: FORM.DBF: no form '\\x1B[31mRED'\n");

  // Letters: the terminal gets them shown, with no progress bar drawn over
  // them when standard error is the same terminal; a pipe gets the bytes.
  const std::vector<std::string> print = {"print", "CUSTOMER", "--form", "grüsse", "--records", "1-2"};
  const auto piped = quilldoc(print);
  ASSERT_EQ(piped.code, 0) << piped.err;
  ASSERT_NE(piped.out.find("\x1B[2J"), std::string::npos);
  std::string lines = piped.out;
  for (std::size_t at; (at = lines.find("\r\n")) != std::string::npos;) lines.erase(at, 1);
  const auto shown = onTerminal(print, /*errToo=*/true);
  EXPECT_EQ(shown.code, 0);
  EXPECT_EQ(shown.terminal, printableText(lines, TerminalCharset{}));
  EXPECT_EQ(shown.terminal.find('\x1B'), std::string::npos);
  EXPECT_EQ(shown.terminal.find("letters"), std::string::npos) << "no progress bar";
}

TEST_F(BatchE2E, ZeroLettersMakeNoFileAndTheNullDeviceTakesAny) {
  std::ofstream("OLD.PRN") << "old";
  const auto before = filesHere();
  for (const std::string out : {"NEW.PRN", "OLD.PRN", "-"}) {
    const auto r = quilldoc({"print", "CUSTOMER", "--form", "REMINDER", "--where", "CITY='NOWHERE'", "-f", "-o", out});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "quilldoc print: CUSTOMER.DBF: no record is selected; no letters written\n") << out;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(filesHere(), before) << "no empty file made";
  EXPECT_EQ(readFile("OLD.PRN"), "old") << "nor one replaced";
  // The null device is no refused device: a script may throw the letters away.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"print", "CUSTOMER", "--form", "REMINDER", "-o", "/dev/null"},
        std::vector<std::string>{"forms", "export", "REMINDER", "/dev/null"}}) {
    const auto r = quilldoc(args);
    EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(filesHere(), before);
}

TEST_F(BatchE2E, CountIsTheQueryBuildersCount) {
  runtime().vars.declarePublic("QUERY_EXP") = Value::chr("  (CITY=\"DAYTON\").OR.(AMOUNT>500)");
  // The builder's menu: item 3 counts; a key after the total; Quit.
  keys({'M', Home, Down, Down, Enter, Enter, End, Enter, 'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  ASSERT_TRUE(term.sawText("        11 matches found"));
  const auto r = quilldoc({"count", "CUSTOMER", "--where", "(CITY=\"DAYTON\").OR.(AMOUNT>500)"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "11\n");
  // The same count whatever the threads asked for; a thread count that is
  // not one is a usage error naming where it came from.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int code;
    std::string out, err;
  } cases[] = {
      {{"--threads", "1"}, {}, 0, "11\n", ""},
      {{"--threads=3"}, {"QUILLDOC_THREADS=junk"}, 0, "11\n", ""},
      {{}, {"QUILLDOC_THREADS=2"}, 0, "11\n", ""},
      {{"--threads", "0"}, {}, 2, "", "quilldoc count: --threads '0': give a number from 1 to 256\n"},
      {{}, {"QUILLDOC_THREADS=2x"}, 2, "", "quilldoc count: QUILLDOC_THREADS '2x': give a number from 1 to 256\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"count", "CUSTOMER", "--where", "(CITY=\"DAYTON\").OR.(AMOUNT>500)"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    test::ProcessOptions o;
    o.setEnv = c.env;
    const auto t = quilldoc(args, o);
    EXPECT_EQ(t.code, c.code) << args.back();
    EXPECT_EQ(t.out, c.out) << args.back();
    EXPECT_EQ(t.err.substr(0, c.err.size()), c.err) << args.back();
  }
}

// A command that prints no letter to a CUPS printer never loads libcups
// (nor the libraries it brings), one that writes no PDF never loads pango
// and cairo, one that sends no mail never loads libcurl, and no command
// loads the screen's ncursesw, as the dynamic loader itself reports.
TEST_F(BatchE2E, CommandsWithoutAPrinterLoadNoPrinterOrScreenLibrary) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"count", "CUSTOMER", "--where", "AMOUNT>500"},
        std::vector<std::string>{"print", "CUSTOMER", "--form", "REMINDER", "--output", "OUT.PRN"},
        std::vector<std::string>{"mail", "CUSTOMER", "--form", "REMINDER", "--to", "\"ann@example.com\"", "--subject",
                                 "Your account", "--from", "office@example.com"}}) {
    test::ProcessOptions o;
    o.setEnv = {"LD_DEBUG=libs"};
    const auto r = quilldoc(args, o);
    EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    EXPECT_NE(r.err.find("libc.so"), std::string::npos) << args[0] << ": the loader's report is there";
    EXPECT_EQ(r.err.find("libcups"), std::string::npos) << args[0];
    EXPECT_EQ(r.err.find("libncursesw"), std::string::npos) << args[0];
    EXPECT_EQ(r.err.find("libpango"), std::string::npos) << args[0];
    EXPECT_EQ(r.err.find("libcurl"), std::string::npos) << args[0];
  }
}

// Without --encoding, an imported file is read as the screen's import reads
// it: UTF-8 (today's editors) when it is well-formed UTF-8 with letters above
// 127, else code page 437; --encoding cp437 keeps its bytes as they are.
TEST_F(BatchE2E, FormsImportReadsAUtf8FileAsTheScreensImportDoes) {
  std::ofstream("utf8.txt", std::ios::binary) << "Gr\xC3\xBC\xC3\x9F"
                                                 "e \xC2\xAB"
                                                 "CITY\xC2\xBB";
  std::ofstream("dos.txt", std::ios::binary) << "Gr\x81\xE1"
                                                "e";
  for (const auto& [file, encoding, stored] :
       std::vector<std::tuple<std::string, std::string, std::string>>{{"utf8.txt", "",
                                                                       "Gr\x81\xE1"
                                                                       "e \xAE"
                                                                       "CITY\xAF"},
                                                                      {"dos.txt", "",
                                                                       "Gr\x81\xE1"
                                                                       "e"},
                                                                      {"utf8.txt", "cp437",
                                                                       "Gr\xC3\xBC\xC3\x9F"
                                                                       "e \xC2\xAB"
                                                                       "CITY\xC2\xBB"},
                                                                      {"utf8.txt", "utf-8",
                                                                       "Gr\x81\xE1"
                                                                       "e \xAE"
                                                                       "CITY\xAF"}}) {
    SCOPED_TRACE(file + " " + encoding);
    std::vector<std::string> import = {"forms", "import", "IMPORTED", file, "--force"};
    if (!encoding.empty()) import.insert(import.end(), {"--encoding", encoding});
    const auto r = quilldoc(import);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(quilldoc({"forms", "show", "IMPORTED"}).out, stored);
  }
  // Line ends become the library's CR LF whatever wrote the file; a Ctrl-Z
  // ends it, and the command says so when something came after it.
  struct LineEnds {
    std::string file, stored, said;
  } lineEnds[] = {
      {"Dear sir,\nThanks.\n", "Dear sir,\r\nThanks.\r\n", ""},
      {"Mac\rlines\r", "Mac\r\nlines\r\n", ""},
      {"DOS\r\nlines\r\n\x1A", "DOS\r\nlines\r\n", ""},
      {"Kept\n\x1Alost\n", "Kept\r\n",
       "quilldoc forms: ends.txt: the import stopped at a Ctrl-Z (the end mark of a DOS text file) after 5 "
       "characters; the 5 characters after it were left out\n"},
  };
  for (const LineEnds& c : lineEnds) {
    std::ofstream("ends.txt", std::ios::binary) << c.file;
    const auto r = quilldoc({"forms", "import", "ENDS", "ends.txt", "--force"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, c.said);
    EXPECT_EQ(quilldoc({"forms", "show", "ENDS"}).out, c.stored);
  }
  // A pipe (what a shell's <(...) gives) is read as it comes; a directory
  // is named as one, not as a missing file.
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::thread writer([] {
    std::ofstream("pipe", std::ios::binary) << "Gr\xC3\xBC\xC3\x9F"
                                               "e";
  });
  const auto piped = quilldoc({"forms", "import", "PIPED", "pipe"});
  const int unblock = ::open("pipe", O_RDONLY | O_NONBLOCK);  // should the command never have read it
  writer.join();
  ::close(unblock);
  EXPECT_EQ(piped.code, 0) << piped.err;
  EXPECT_EQ(quilldoc({"forms", "show", "PIPED"}).out,
            "Gr\x81\xE1"
            "e");
  std::filesystem::create_directory("adir");
  const auto refused = quilldoc({"forms", "import", "DIR", "adir"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "quilldoc forms: adir is a directory, not a text file\n");
}

TEST_F(BatchE2E, FormsExportImportRoundTripInBothEncodings) {
  // The library as a running QUILLDOC holds it open, read-write, all along.
  const std::unique_ptr<Table> screens = Table::open("FORM.DBF", OpenMode::ReadWrite);
  auto seenThere = [&] {
    std::string out;
    for (const FormEntry& e : formEntries(*screens))
      out += (e.deleted ? "*" : "") + std::string(rtrimView(e.description)) + ";";
    return out;
  };
  const auto list = quilldoc({"forms", "list"});
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out, "REMINDER\nGREETING\n");

  // Export in UTF-8, import under a new description, and the text is the same.
  ASSERT_EQ(quilldoc({"forms", "export", "greeting", "greeting.txt", "--encoding", "utf-8"}).code, 0);
  EXPECT_NE(readFile("greeting.txt")
                .find("Gr\xC3\xBC\xC3\x9F"
                      "e"),
            std::string::npos);
  const auto imported = quilldoc({"forms", "import", "greeting copy", "greeting.txt", "--encoding=utf8"});
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(quilldoc({"forms", "show", "GREETING COPY"}).out, kGreeting);
  // In code page 437 from standard input, the text as it is.
  const auto piped = quilldoc({"forms", "import", "PIPED", "-"}, stdinOf(kLetter));
  ASSERT_EQ(piped.code, 0) << piped.err;
  EXPECT_EQ(quilldoc({"forms", "show", "piped"}).out, kLetter);
  ASSERT_EQ(quilldoc({"forms", "export", "piped", "piped.txt"}).code, 0);
  EXPECT_EQ(readFile("piped.txt"), kLetter);

  // An existing description is replaced only with --force.
  std::ofstream("new.txt") << "New text";
  EXPECT_EQ(quilldoc({"forms", "import", "PIPED", "new.txt"}).code, 1);
  EXPECT_EQ(quilldoc({"forms", "import", "PIPED", "new.txt", "--force"}).code, 0);
  EXPECT_EQ(quilldoc({"forms", "show", "PIPED"}).out, "New text");

  EXPECT_EQ(seenThere(), "REMINDER;GREETING;GREETING COPY;PIPED;");
  EXPECT_EQ(quilldoc({"forms", "rename", "piped", "renamed form"}).code, 0);
  EXPECT_EQ(quilldoc({"forms", "rename", "renamed form", "reminder"}).code, 1) << "a name in use";
  EXPECT_EQ(quilldoc({"forms", "delete", "GREETING"}).code, 0);
  EXPECT_EQ(quilldoc({"forms", "list"}).out, "REMINDER\nGREETING COPY\nRENAMED FORM\n");
  EXPECT_EQ(quilldoc({"forms", "show", "GREETING"}).code, 1);
  EXPECT_EQ(seenThere(), "REMINDER;*GREETING;GREETING COPY;RENAMED FORM;") << "the open library sees every change";

  // Another dBASE reader sees the library as the program left it: the
  // record deleted, not removed, and the record numbers unchanged.
  const auto dbf = test::runBinary(
      "/usr/bin/python3",
      {"-c",
       "import dbfread\n"
       "for r in dbfread.DBF('FORM.DBF', encoding='cp437', load=True, ignore_missing_memofile=False).deleted:\n"
       "  print('deleted', r['DESCRIPT'].strip())\n"
       "for r in dbfread.DBF('FORM.DBF', encoding='cp437'):\n"
       "  print(r['DESCRIPT'].strip())\n"});
  ASSERT_EQ(dbf.code, 0) << dbf.err;
  EXPECT_EQ(dbf.out, "deleted GREETING\nREMINDER\nGREETING COPY\nRENAMED FORM\n");
}

TEST_F(BatchE2E, QueriesListShowAndDelete) {
  test::createTable("QUERIES.DBF",
                    {test::charField("DBF", 12), test::charField("DES", 30), test::charField("FQUERY", 220)},
                    {{Value::chr("CUSTOMER"), Value::chr("BOSTON"), Value::chr("  (CITY=\"BOSTON\")")},
                     {Value::chr("OTHER"), Value::chr("ELSEWHERE"), Value::chr("(X=1)")},
                     {Value::chr("CUSTOMER"), Value::chr("BOSTON"), Value::chr("(CITY=\"BOSTON\").AND.(AMOUNT>100)")},
                     {Value::chr("CUSTOMER"), Value::chr("RICH"), Value::chr("AMOUNT>500")}});
  EXPECT_EQ(quilldoc({"queries", "CUSTOMER", "list"}).out,
            "BOSTON\t(CITY=\"BOSTON\")\t(superseded: a newer query has this description)\n"
            "BOSTON\t(CITY=\"BOSTON\").AND.(AMOUNT>100)\nRICH\tAMOUNT>500\n");
  EXPECT_EQ(quilldoc({"queries", "customer", "show", "boston"}).out, "(CITY=\"BOSTON\").AND.(AMOUNT>100)\n")
      << "the newer of two under one description";
  EXPECT_EQ(quilldoc({"count", "CUSTOMER", "--query", "BOSTON"}).out, "1\n");
  EXPECT_EQ(quilldoc({"queries", "CUSTOMER", "delete", "BOSTON"}).code, 0);
  EXPECT_EQ(quilldoc({"queries", "CUSTOMER", "show", "BOSTON"}).out, "(CITY=\"BOSTON\")\n") << "the older again";
  EXPECT_EQ(quilldoc({"queries", "CUSTOMER", "list"}).out, "BOSTON\t(CITY=\"BOSTON\")\nRICH\tAMOUNT>500\n");
  EXPECT_EQ(quilldoc({"count", "CUSTOMER", "--query", "BOSTON"}).out, "4\n");
}

// A shell in a UTF-8 locale passes the letters of the upper half as UTF-8: a
// form's description, a saved query's description and an expression typed
// on the command line mean the code page 437 texts the screen shows, with
// --encoding utf-8 and, as the screen's import reads a file, without it.
TEST_F(BatchE2E, Utf8ArgumentsNameTheFormAndSelectTheRecordsTheScreenShows) {
  test::createTable("PLACES.DBF", {test::charField("CITY", 15)},
                    {{Value::chr("M\x9A"
                                 "NCHEN")},
                     {Value::chr("MUNICH")},
                     {Value::chr("M\x9A"
                                 "NCHEN")}});
  makeForms({{"GR\x9ASSE",
              "Hallo \xAE"
              "CITY\xAF"}});
  test::createTable("QUERIES.DBF",
                    {test::charField("DBF", 12), test::charField("DES", 30), test::charField("FQUERY", 220)},
                    {{Value::chr("PLACES"),
                      Value::chr("IN M\x9A"
                                 "NCHEN"),
                      Value::chr("  (CITY=\"M\x9A"
                                 "NCHEN\")")}});
  const std::string where = "CITY=\"M\xC3\x9CNCHEN\"";
  for (const std::vector<std::string>& encoding : {std::vector<std::string>{"--encoding", "utf-8"}, {}}) {
    for (const auto& select :
         std::vector<std::vector<std::string>>{{"--where", where}, {"--query", "in m\xC3\x9Cnchen"}}) {
      SCOPED_TRACE(select[1] + (encoding.empty() ? "" : " --encoding utf-8"));
      std::vector<std::string> count = {"count", "PLACES"};
      count.insert(count.end(), select.begin(), select.end());
      count.insert(count.end(), encoding.begin(), encoding.end());
      const auto counted = quilldoc(count);
      EXPECT_EQ(counted.code, 0) << counted.err;
      EXPECT_EQ(counted.out, "2\n");
      std::vector<std::string> print = {"print", "PLACES", "--form", "gr\xC3\x9Csse", "-n"};
      print.insert(print.end(), select.begin(), select.end());
      print.insert(print.end(), encoding.begin(), encoding.end());
      const auto listed = quilldoc(print);
      EXPECT_EQ(listed.code, 0) << listed.err;
      EXPECT_EQ(listed.out, "1\n3\n2 letters\n");
    }
  }
  const auto cp437 = quilldoc({"count", "PLACES", "--where",
                               "CITY=\"M\x9A"
                               "NCHEN\""});
  EXPECT_EQ(cp437.out, "2\n") << "code page 437 bytes are no UTF-8: taken as they are";
  const auto asBytes = quilldoc({"count", "PLACES", "--where", where, "--encoding", "cp437"});
  EXPECT_EQ(asBytes.out, "0\n") << "--encoding cp437 takes the bytes as they are";
}

// A table cut short (its writer crashed): the records it holds are read, as
// on the screen, and standard error says what the screen's message says.
TEST_F(BatchE2E, ATableCutShortIsReadAsHeldWithAWarning) {
  std::string bytes = readFile("CUSTOMER.DBF");
  auto le16 = [&](std::size_t at) {
    return std::size_t{static_cast<unsigned char>(bytes[at])} | std::size_t{static_cast<unsigned char>(bytes[at + 1])}
                                                                    << 8;
  };
  const std::size_t headerLen = le16(8), recordLen = le16(10);
  bytes.resize(headerLen + 3 * recordLen + recordLen / 2);
  std::ofstream("CUT.DBF", std::ios::binary) << bytes;
  std::filesystem::copy_file("CUSTOMER.DBT", "CUT.DBT");
  const std::string warning = "CUT.DBF: the header counts 25 records, the file holds 3, only those are read";
  const auto count = quilldoc({"count", "CUT", "--where", "AMOUNT>0"});
  EXPECT_EQ(count.code, 0) << count.err;
  EXPECT_EQ(count.out, "3\n");
  EXPECT_EQ(count.err, "quilldoc count: " + warning + "\n");
  const auto print = quilldoc({"print", "CUT", "--form", "reminder", "--width", "40"});
  EXPECT_EQ(print.code, 0) << print.err;
  EXPECT_EQ(print.out, letters({1, 2, 3}));
  EXPECT_EQ(print.err, "quilldoc print: " + warning + "\n");
}

TEST_F(BatchE2E, BadInputGivesAClearMessageTheRightStatusAndLeavesNoFile) {
  test::createTable("QUERIES.DBF",
                    {test::charField("DBF", 12), test::charField("DES", 30), test::charField("FQUERY", 220)},
                    {{Value::chr("CUSTOMER"), Value::chr("GONE FIELD"), Value::chr("(NOFIELD=\"X\")")}});
  test::createTable("OTHER.DAT", {test::charField("X", 5)}, {{Value::chr("A")}});  // a table by its bytes
  const test::DataTableGuard otherTable("OTHER.DAT");
  // A table whose header gives a record length its fields do not add up to.
  {
    std::string bytes = readFile("CUSTOMER.DBF");
    bytes[10] = 3;
    bytes[11] = 0;
    std::ofstream("BROKEN.DBF", std::ios::binary) << bytes;
    std::filesystem::copy_file("CUSTOMER.DBT", "BROKEN.DBT");
  }
  std::filesystem::create_directory("adir");
  const auto before = filesHere();
  const std::string here = std::filesystem::current_path().string();
  const std::string table = readFile("CUSTOMER.DBF"), library = readFile("FORM.DBT");
  const std::vector<std::string> print = {"print", "CUSTOMER", "--form", "REMINDER", "-o", "OUT.PRN"};
  auto with = [&](std::vector<std::string> extra, std::vector<std::string> base) {
    base.insert(base.end(), extra.begin(), extra.end());
    return base;
  };
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  } cases[] = {
      {{"print", "CUSTOMER", "--form", "NO SUCH FORM", "-o", "OUT.PRN"}, 1, "FORM.DBF: no form 'NO SUCH FORM'"},
      {with({"--query", "nope"}, print), 1, "QUERIES.DBF: no query saved as 'nope' for CUSTOMER"},
      {with({"--query", "gone field"}, print), 1, "doesn't seem to match CUSTOMER: (NOFIELD=\"X\")"},
      {with({"--where", "NOFIELD = 3"}, print), 1,
       "--where 'NOFIELD = 3': not an expression over the fields of CUSTOMER"},
      {with({"--where", "CITY = "}, print), 1, "not an expression over the fields of CUSTOMER"},
      // QLIKE takes two texts; anything else is refused, not a match for every record.
      {with({"--where", "QLIKE(NAME)"}, print), 1, "--where 'QLIKE(NAME)': not an expression over the fields"},
      {with({"--where", "QLIKE()"}, print), 1, "not an expression over the fields"},
      {with({"--where", "QLIKE(NAME, 3)"}, print), 1, "not an expression over the fields"},
      {with({"--where", "QLIKE(NAME, 'A', 'B')"}, print), 1, "not an expression over the fields"},
      {{"count", "CUSTOMER", "--where", "QLIKE(AMOUNT, 'A')"}, 1, "not an expression over the fields"},
      {{"print", "BROKEN", "--form", "REMINDER", "-o", "OUT.PRN"}, 1, "Damaged file BROKEN.DBF: record length 3"},
      {{"print", "NOTHERE", "--form", "REMINDER", "-o", "OUT.PRN"},
       1,
       "NOTHERE: no such table (nor NOTHERE.dbf); tables here: BROKEN.DBF, CUSTOMER.DBF\n"},
      {{"print", "FORM", "--form", "REMINDER"}, 1, "FORM is the name of QUILLDOC's form library"},
      {{"print", "CUSTOMER", "--form", "REMINDER", "-o", "customer.dbf"},
       1,
       "customer.dbf: CUSTOMER.DBF is the data table the letters are merged with"},
      {{"print", "CUSTOMER", "--form", "REMINDER", "-o", "form.dbt"},
       1,
       "FORM.DBT holds the letters of QUILLDOC's form library"},
      {{"print", "CUSTOMER", "--form", "REMINDER", "-o", "other.dat"}, 1, "OTHER.DAT is a dBASE table."},
      {{"print", "CUSTOMER", "--form", "REMINDER", "-o", "adir"}, 1, "adir is a directory, not an ordinary file."},
      {{"print", "CUSTOMER", "--form", "REMINDER", "--printer=/no/such/dir/lp"},
       1,
       "the printer /no/such/dir/lp: there is no such device"},
      // A printer path is a device or a named pipe, never a file to append to.
      {{"print", "CUSTOMER", "--form", "REMINDER", "--printer=" + here + "/FORM.DBT"},
       1,
       "FORM.DBT: an ordinary file, not a printer device or a named pipe (letters go to a file with --output FILE)"},
      {{"print", "CUSTOMER", "--form", "REMINDER", "--printer=" + here + "/CUSTOMER.DBF"},
       1,
       "CUSTOMER.DBF: an ordinary file, not a printer device or a named pipe"},
      {{"count", "CUSTOMER", "--where", "CITY ="}, 1, "not an expression over the fields of CUSTOMER"},
      {{"forms", "show", "NONE"}, 1, "FORM.DBF: no form 'NONE'"},
      {{"queries", "CUSTOMER", "show", "NONE"}, 1, "no query saved as 'NONE' for CUSTOMER"},
      // Usage errors: the command line itself.
      {{"print", "CUSTOMER", "-o", "OUT.PRN"}, 2, "missing --form DESCRIPTION"},
      {with({"--limit", "many"}, print), 2, "--limit 'many': give a number from 1"},
      {with({"--width", "300"}, print), 2, "--width '300': give a number from 5 to 254"},
      {with({"--where", "X", "--query", "Y"}, print), 2, "give one of --query, --where and --records"},
      {with({"--records", "5-2"}, print), 2, "the range 5-2 runs backwards"},
      {with({"--bogus"}, print), 2, "unknown option '--bogus'"},
      {with({"--encoding", "latin1"}, print), 2, "unknown encoding 'latin1'"},
      {with({"--printer"}, print), 2, "give --output or --printer, not both"},
      {{"print", "CUSTOMER", "--form", "REMINDER", "--printer", "lp"}, 2, "(a printer is named as --printer=DEST)"},
      {{"count", "CUSTOMER"}, 2, "give --query or --where"},
      {{"forms", "export", "REMINDER"}, 2, "missing operand: forms export DESCRIPTION FILE"},
      {{"forms", "frobnicate"}, 2, "unknown action 'frobnicate'"},
      {{"forms", "import", std::string(51, 'A'), "x.txt"}, 2, "at most 50 characters"},
  };
  for (const Case& c : cases) {
    const auto r = quilldoc(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(r.code, c.code) << shown << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("quilldoc " + c.args[0] + ": ", 0), 0u) << r.err;
    if (c.code == 2) {
      EXPECT_NE(r.err.find("Try 'quilldoc " + c.args[0] + " --help'"), std::string::npos);
    }
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_EQ(filesHere(), before) << shown;
  }
  EXPECT_TRUE(otherTable.unchanged());
  EXPECT_EQ(readFile("CUSTOMER.DBF"), table);
  EXPECT_EQ(readFile("FORM.DBT"), library);
}

TEST_F(BatchE2E, HelpListsTheCommandsAndEachCommandHasItsOwn) {
  const auto top = quilldoc({"--help"});
  EXPECT_EQ(top.code, 0);
  for (const char* c : {"quilldoc print TABLE", "quilldoc count TABLE", "quilldoc forms list", "quilldoc queries TABLE",
                        "QUILLDOC_ENCODING"})
    EXPECT_NE(top.out.find(c), std::string::npos) << c;
  for (const char* c : {"print", "count", "forms", "queries"}) {
    const auto r = quilldoc({c, "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind(std::string("Usage: quilldoc ") + c, 0), 0u) << r.out;
  }
  // "--" ends the options: a form described as "-n" is a form, not --dry-run.
  ASSERT_EQ(quilldoc({"forms", "import", "--", "-N", "-"}, stdinOf("dash")).code, 0);
  EXPECT_EQ(quilldoc({"forms", "show", "--", "-n"}).out, "dash");
  QD_REQUIRE_TOOL(std::filesystem::exists("/dev/full"), "/dev/full");
  // A help or version that cannot be written is a failure.
  for (const char* words : {"--help", "--version", "print --help", "forms --help"}) {
    const auto r = test::runBinary("/bin/sh", {"-c", "exec \"$0\" " + std::string(words) + " >/dev/full", kQuilldoc});
    EXPECT_EQ(r.code, 1) << words;
    EXPECT_NE(r.err.find("standard output: write error"), std::string::npos) << words << ": " << r.err;
  }
}

class BatchCupsE2E : public BatchE2E {
 protected:
  void SetUp() override {
    QD_REQUIRE_TOOL(test::cupsdInstalled(), "cupsd (package cups)");
    BatchE2E::SetUp();
    queue_.emplace();
    ASSERT_TRUE(queue_->ready()) << queue_->why();
  }
  void TearDown() override {
    if (!queue_) return;  // skipped
    BatchE2E::TearDown();
    queue_.reset();
  }
  std::optional<test::CupsTestQueue> queue_;
};

TEST_F(BatchCupsE2E, ThePrinterGetsOneJobAndAFailedRunNone) {
  const std::string dest = std::string("--printer=") + test::CupsTestQueue::kName;
  const auto r = quilldoc({"print", "CUSTOMER", "--form", "REMINDER", "--width", "40", "--records", "1-3", dest});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto jobs = queue_->sink().waitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], expectedLetter(1) + "\f" + expectedLetter(2) + "\f" + expectedLetter(3) + "\f");

  // Stopped at record 3: the job of the first two letters is cancelled.
  const auto failed =
      quilldoc({"print", "CUSTOMER", "--form", "REMINDER", "--where", "IIF(RECNO()<3, .T., \"x\")", dest});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(queue_->sink().waitForJobs(2, std::chrono::seconds(2)).size(), 1u) << "nothing printed of the failed run";

  queue_->server().run(std::string("cupsdisable ") + test::CupsTestQueue::kName);
  const auto disabled = quilldoc({"print", "CUSTOMER", "--form", "REMINDER", dest});
  EXPECT_EQ(disabled.code, 1);
  EXPECT_NE(disabled.err.find(std::string("the printer ") + test::CupsTestQueue::kName + " is not ready"),
            std::string::npos)
      << disabled.err;
}

}  // namespace
}  // namespace qd::shelltest
