// The run-time error policy: the row 0 message, the end of the program, and
// "Retry? (Y/N)" for open and printer errors.
#include <gtest/gtest.h>

#include "console_fixture.h"
#include "platform/core/errors.h"

namespace qd {
namespace {

TEST_F(ConsoleTest, ErrorsThatEndTheProgramShowTheirMessageOnRowZero) {
  const ExpressionError expr("Type mismatch");
  const UndefinedNameError name("WIDTH");
  const OtherError other("Out of memory");
  const DatabaseError db("Corruption detected");
  for (const RuntimeError* e : std::initializer_list<const RuntimeError*>{&expr, &name, &other, &db}) {
    con.screen.say(0, 0, std::string(80, '#'));
    try {
      con.errorPolicy.apply(*e);
      FAIL() << "the program goes on after " << e->message();
    } catch (const ProgramExit& x) {
      EXPECT_NE(x.code, 0);
      EXPECT_EQ(x.message, e->message());
    }
    EXPECT_EQ(rtrim(shownRow(0)), e->message());  // drawn before the end
  }
  // What went wrong, in words: the routine and line of the program's own
  // code are kept for diagnostics only.
  EXPECT_EQ(name.message(), "Variable not found WIDTH");
  EXPECT_FALSE(name.routine().empty());
}

TEST_F(ConsoleTest, OpenErrorAsksRetryUntilYesOrNo) {
  const OpenError e("Open error", "FORM.DBF", 2);
  term.feed({'x', 13, 'q', 'y'});
  con.screen.say(0, 0, std::string(80, '#'));
  con.screen.say(5, 5, "kept");
  con.keyboard.stuff("n");  // type-ahead does not answer the question
  EXPECT_TRUE(con.errorPolicy.apply(e));
  EXPECT_EQ(term.pending(), 0u);
  // While asking: the message at column 0, the question at column 65.
  std::string asked = shownRow(0);
  EXPECT_EQ(asked.substr(0, e.message().size()), e.message());
  EXPECT_EQ(rtrim(asked.substr(65)), "Retry? (Y/N)");
  EXPECT_EQ(e.message(), "Open error FORM.DBF: No such file or directory");
  // Yes: row 0 is blanked for the retry.
  EXPECT_EQ(rtrim(row(0)), "");
  EXPECT_EQ(rtrim(row(5)), "     kept");

  term.feed({'Y'});
  EXPECT_TRUE(con.errorPolicy.apply(e));
  term.feed({'n'});
  EXPECT_THROW(con.errorPolicy.apply(e), ProgramExit);
  term.feed({'z', 'N'});
  try {
    con.errorPolicy.apply(e);
    FAIL();
  } catch (const ProgramExit& x) {
    EXPECT_NE(x.code, 0);
  }
}

TEST_F(ConsoleTest, SharingConflictFailsQuietly) {
  const OpenError e("Open error", "DATA.DBF", 11, /*sharing=*/true);
  con.screen.say(0, 0, "unchanged");
  long presents = term.presents();
  EXPECT_FALSE(con.errorPolicy.apply(e));
  EXPECT_EQ(rtrim(row(0)), "unchanged");
  EXPECT_EQ(term.presents(), presents);
}

TEST_F(ConsoleTest, PrinterErrorSwitchesOutputToTheScreenWhileAsking) {
  con.settings.set(Setting::Printer, true);
  con.output.setAlternate(path("out.txt"));
  con.settings.set(Setting::Alternate, true);
  con.output.qout("letter");
  const PrinterError e;
  term.feed('y');
  EXPECT_TRUE(con.errorPolicy.apply(e));
  EXPECT_EQ(shownRow(0).substr(0, e.message().size()), e.message());
  EXPECT_EQ(e.message(), "printer not ready");
  // The retry finds the echo as it was.
  EXPECT_TRUE(con.settings.on(Setting::Printer));
  EXPECT_TRUE(con.settings.on(Setting::Alternate));
  con.output.qout("again");
  con.output.closeAlternate();
  EXPECT_EQ(printed(), "\r\nletter\r\nagain");
  EXPECT_EQ(slurp(path("out.txt")), "\r\nletter\r\nagain");

  con.settings.set(Setting::Printer, true);
  term.feed('n');
  EXPECT_THROW(con.errorPolicy.apply(e), ProgramExit);
  EXPECT_FALSE(con.settings.on(Setting::Printer));
}

// N where the caller may give the operation up: the program goes on, so
// row 0 and the echo are as they were before the question.
TEST_F(ConsoleTest, RetryRefusedWhereTheOperationMayBeGivenUpPutsTheScreenAndEchoBack) {
  const std::string under = std::string(40, '.') + std::string(40, '#');
  con.screen.say(0, 0, under);
  con.screen.setCursor(7, 9);
  con.settings.set(Setting::Printer, true);
  con.settings.set(Setting::Alternate, true);
  const OpenError e("Write error", "FORM.DBT", 27);
  term.feed('n');
  EXPECT_FALSE(con.errorPolicy.apply(e, RetryRefusal::GivesUp));
  EXPECT_NE(shownRow(0).find("Retry? (Y/N)"), std::string::npos) << "asked first";
  EXPECT_EQ(row(0), under);
  EXPECT_EQ(con.screen.row(), 7);
  EXPECT_EQ(con.screen.col(), 9);
  EXPECT_TRUE(con.settings.on(Setting::Printer));
  EXPECT_TRUE(con.settings.on(Setting::Alternate));
  // Errors that are not open or printer errors still end the program.
  EXPECT_THROW(con.errorPolicy.apply(DatabaseError("Corruption detected"), RetryRefusal::GivesUp), ProgramExit);
}

}  // namespace
}  // namespace qd
