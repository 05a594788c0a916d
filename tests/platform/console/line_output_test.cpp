// Line output to the screen (scrolling), the printer echo and the alternate
// file; EJECT and TYPE.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "console_fixture.h"
#include "platform/core/errors.h"

namespace qd {
namespace {

TEST_F(ConsoleTest, QoutStartsANewLineAndScrollsAtTheBottom) {
  con.screen.setCursor(0, 0);
  con.output.qout("first");
  EXPECT_EQ(rtrim(row(1)), "first");
  EXPECT_EQ(con.screen.row(), 1);
  EXPECT_EQ(con.screen.col(), 5);
  con.output.qqout(" more");
  EXPECT_EQ(rtrim(row(1)), "first more");
  for (int i = 2; i <= 30; ++i) con.output.qout("line " + std::to_string(i));
  // 30 lines from row 1: the screen has scrolled by 6 rows.
  EXPECT_EQ(con.screen.row(), 24);
  EXPECT_EQ(rtrim(row(24)), "line 30");
  EXPECT_EQ(rtrim(row(0)), "line 6");
  EXPECT_EQ(con.screen.col(), 7);
}

// Line output moves scrolled rows into the screen only when the screen is
// next looked at or drawn: whatever the number of lines in between (fewer
// than a screen, more than one), in any colour, with say() and box() mixed
// in, the cells must be those of a screen scrolled at every line.
TEST_F(ConsoleTest, ScrolledScreenIsTheSameLookedAtOnceOrAfterEveryLine) {
  HeadlessTerminal otherTerm;
  Printer otherPrinter(path("other.out"));
  Console eager(otherTerm, otherPrinter);
  auto both = [&](auto&& step) {
    step(con);
    step(eager);
    (void)eager.screen.buffer();  // settles after every step
  };
  int n = 0;
  for (int burst : {3, 24, 25, 26, 61, 1}) {
    for (int i = 0; i < burst; ++i, ++n) {
      const std::string attr = n % 3 == 0 ? "W/B" : n % 3 == 1 ? "GR+/R" : "N/W";
      const std::string text = "l" + std::to_string(n) + (n % 5 == 0 ? std::string(100, 'x') : "\tend");
      both([&](Console& c) {
        c.screen.setColor(attr);
        c.output.qout(text);
        if (n % 7 == 0) c.output.qqout("\n\rmid\b!");
      });
    }
    both([&](Console& c) { c.screen.say(10, 40, "said"); });
    if (burst == 24) both([&](Console& c) { c.screen.box(2, 2, 6, 20); });
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(con.screen.buffer().bytes()), kScreenBytes),
              std::string(reinterpret_cast<const char*>(eager.screen.buffer().bytes()), kScreenBytes))
        << "after a burst of " << burst;
    EXPECT_EQ(con.screen.row(), eager.screen.row());
    EXPECT_EQ(con.screen.col(), eager.screen.col());
  }
  // A drawn frame shows the scrolled screen too.
  for (int i = 0; i < 30; ++i) con.output.qout("drawn " + std::to_string(i));
  con.screen.refresh(true);
  EXPECT_EQ(rtrim(shownRow(24)), "drawn 29");
  EXPECT_EQ(rtrim(shownRow(23)), "drawn 28");
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(shownRow(r), row(r)) << "row " << r;
}

// A long stretch of line output in one colour is put on the screen only
// from its last rows on: the cells and the cursor must still be those of a
// console written byte by byte, and a bell in the rows never seen still rings.
TEST_F(ConsoleTest, LongStretchesOfLineOutputShowTheirLastRows) {
  struct CountingTerminal : HeadlessTerminal {
    int beeps = 0;
    void beep() override { ++beeps; }
  };
  CountingTerminal lazyTerm, eagerTerm;
  Printer lazyPrinter(path("lazy.out")), eagerPrinter(path("eager.out"));
  Console lazy(lazyTerm, lazyPrinter), eager(eagerTerm, eagerPrinter);
  auto both = [&](auto&& step) {
    step(lazy);
    step(eager);
    (void)eager.screen.buffer();
  };
  both([](Console& c) {
    c.screen.setColor("GR+/B");
    c.screen.setCursor(3, 10);
  });
  int n = 0;
  // Fewer rows than the screen first (the cursor is not at the bottom), then
  // stretches longer than a screen, some lines wrapping, one with a bell, a
  // whole letter in one write, and a stretch of 5000 lines (past the kept text).
  for (int burst : {10, 40, 24, 25, 26, 300, 1, 5000}) {
    for (int i = 0; i < burst; ++i, ++n) {
      std::string text = "row " + std::to_string(n);
      if (n % 11 == 0) text += std::string(150, '=');
      if (n == 130) text += "\a";  // early in a long stretch: in the rows never put out
      both([&](Console& c) {
        if (n % 13 == 0) c.output.qqout("\r\n" + text + "\r\n\r\nafter\tblank");
        else c.output.qout(text);
      });
    }
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(lazy.screen.buffer().bytes()), kScreenBytes),
              std::string(reinterpret_cast<const char*>(eager.screen.buffer().bytes()), kScreenBytes))
        << "after a burst of " << burst;
    EXPECT_EQ(lazy.screen.row(), eager.screen.row());
    EXPECT_EQ(lazy.screen.col(), eager.screen.col());
  }
  // A whole letter in one write; the other console gets it a line at a time,
  // looked at after each (so it never has more than one line to put out).
  std::string letter;
  for (int i = 0; i < 60; ++i) {
    const std::string line = "\r\nletter line " + std::to_string(i);
    letter += line;
    eager.output.qqout(line);
    (void)eager.screen.buffer();
  }
  lazy.output.qqout(letter);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(lazy.screen.buffer().bytes()), kScreenBytes),
            std::string(reinterpret_cast<const char*>(eager.screen.buffer().bytes()), kScreenBytes));
  EXPECT_EQ(rtrim(lazy.screen.buffer().rowText(24)), "letter line 59");
  EXPECT_EQ(rtrim(lazy.screen.buffer().rowText(0)), "letter line 35");
  EXPECT_EQ(lazyTerm.beeps, 1);
  EXPECT_EQ(eagerTerm.beeps, 1);
}

TEST_F(ConsoleTest, LineOutputWrapsAndHandlesControlBytes) {
  con.screen.setColor("W/B");
  con.screen.setCursor(3, 75);
  con.output.qqout("abcdefgh");
  EXPECT_EQ(row(3).substr(75), "abcde");
  EXPECT_EQ(rtrim(row(4)), "fgh");
  EXPECT_EQ(con.screen.buffer().attr(4, 0), 23);
  con.screen.setCursor(6, 0);
  con.output.qqout("a\tb\rX\nline\bE");
  EXPECT_EQ(rtrim(row(6)), "X       b");
  EXPECT_EQ(rtrim(row(7)), "linE");
  con.output.qqout("\x0c\x01");  // other control bytes show as their glyph
  EXPECT_EQ(rtrim(row(7)), "linE♀☺");
}

TEST_F(ConsoleTest, ConsoleOffKeepsLineOutputOffTheScreen) {
  con.settings.set(Setting::Console, false);
  con.screen.setCursor(2, 0);
  con.output.qout("hidden");
  EXPECT_EQ(rtrim(row(3)), "");
  EXPECT_EQ(con.screen.row(), 2);
  con.screen.say(5, 0, "say ignores CONSOLE");
  EXPECT_EQ(rtrim(row(5)), "say ignores CONSOLE");
}

TEST_F(ConsoleTest, PrinterEchoGetsTheLinesAndEject) {
  con.output.qout("not printed");
  con.settings.set(Setting::Printer, true);
  con.output.qout("Dear \x81ser");
  con.output.qout("");
  con.output.eject();
  con.settings.set(Setting::Printer, false);
  con.output.qout("screen only");
  EXPECT_EQ(printed(), "\r\nDear \x81ser\r\n\f");
  EXPECT_EQ(rtrim(row(3)), "");  // the blank line
  EXPECT_EQ(rtrim(row(4)), "screen only");
}

TEST_F(ConsoleTest, AlternateFileGetsTheLinesWhileOn) {
  con.output.setAlternate(path("letters"));  // no extension: .TXT is added
  EXPECT_TRUE(con.output.alternateOpen());
  con.output.qout("before ALTERNATE ON");
  con.settings.set(Setting::Alternate, true);
  con.output.qout("one");
  con.output.qqout(" two \xAE");
  con.settings.set(Setting::Alternate, false);
  con.output.qout("after");
  con.settings.set(Setting::Alternate, true);
  con.output.qout("three");
  con.output.closeAlternate();
  EXPECT_FALSE(con.output.alternateOpen());
  con.output.qout("closed");
  EXPECT_EQ(slurp(path("letters.TXT")), "\r\none two \xAE\r\nthree");

  // An existing file is replaced; a name with an extension is kept.
  con.output.setAlternate(path("letters.TXT"));
  con.output.qout("x");
  con.output.setAlternate("");  // closes
  EXPECT_EQ(slurp(path("letters.TXT")), "\r\nx");
  con.output.setAlternate(path("out.prn"));
  con.output.closeAlternate();
  EXPECT_TRUE(std::filesystem::exists(path("out.prn")));
}

TEST_F(ConsoleTest, AlternateFileThatCannotBeCreatedIsAnOpenError) {
  try {
    con.output.setAlternate(path("no/such/dir/x.txt"));
    FAIL() << "no error";
  } catch (const OpenError& e) {
    EXPECT_EQ(e.detail(), path("no/such/dir/x.txt"));
    EXPECT_EQ(e.osError(), ENOENT);
  }
  EXPECT_FALSE(con.output.alternateOpen());
}

TEST_F(ConsoleTest, AFullDiskIsAnErrorNotAShortFile) {
  ASSERT_EQ(symlink("/dev/full", path("full.txt").c_str()), 0);
  con.output.setAlternate(path("full.txt"));
  con.settings.set(Setting::Alternate, true);
  bool raised = false;
  try {
    for (int i = 0; i < 100000; ++i) con.output.qout("a line of a letter that does not fit");
    con.output.closeAlternate();
  } catch (const OpenError& e) {
    raised = true;
    EXPECT_EQ(e.description(), "Write error");
    EXPECT_EQ(e.osError(), ENOSPC);
    EXPECT_EQ(e.message(), "Write error " + path("full.txt") + ": " + std::strerror(ENOSPC));
  }
  EXPECT_TRUE(raised);
  con.output.discardAlternate();
  EXPECT_FALSE(con.output.alternateOpen());
}

// A file size limit: the write fails with EFBIG (the signal that would end
// the process is ignored), keeps what it could not write, and a retry once
// the limit is lifted leaves the whole text in the file.
TEST_F(ConsoleTest, AWriteOverTheFileSizeLimitFailsAndARetryLosesNothing) {
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct Restore {
    rlimit limit;
    void (*handler)(int);
    ~Restore() {
      setrlimit(RLIMIT_FSIZE, &limit);
      std::signal(SIGXFSZ, handler);
    }
  } restore{old, oldHandler};
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  con.settings.set(Setting::Console, false);
  con.output.setAlternate(path("big.txt"));
  con.settings.set(Setting::Alternate, true);
  std::string expected;
  int failures = 0;
  for (int i = 0; i < 100000 && failures == 0; ++i) {
    const std::string line = "line " + std::to_string(i);
    expected += "\r\n" + line;
    try {
      con.output.qout(line);
    } catch (const OpenError& e) {
      ++failures;
      EXPECT_EQ(e.osError(), EFBIG);
    }
  }
  ASSERT_EQ(failures, 1);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  con.output.flushAlternate();
  con.settings.set(Setting::Alternate, false);
  con.output.closeAlternate();
  const std::string written = slurp(path("big.txt"));
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected) << "the file differs from what was written";
}

TEST_F(ConsoleTest, TypeShowsAFileAndPrintsItWhenAsked) {
  {
    std::ofstream f(path("eraseme.doc"), std::ios::binary);
    f << "Dear Sir,\r\nline two\nend";
  }
  con.screen.setCursor(0, 0);
  con.output.typeFile(path("eraseme.doc"), false);
  EXPECT_EQ(rtrim(row(1)), "Dear Sir,");
  EXPECT_EQ(rtrim(row(2)), "line two");
  EXPECT_EQ(rtrim(row(3)), "end");
  con.output.typeFile(path("eraseme.doc"), true);
  EXPECT_EQ(printed(), "\r\nDear Sir,\r\nline two\nend");
  EXPECT_THROW(con.output.typeFile(path("missing.doc"), false), OpenError);
}

}  // namespace
}  // namespace qd
