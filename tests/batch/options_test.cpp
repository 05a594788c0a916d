// The batch commands' command line: GNU long options with abbreviations and
// "=", bundled letters, "--", operands anywhere; record lists; the progress
// line.
#include <gtest/gtest.h>

#include <sstream>

#include "batch/batch_errors.h"
#include "batch/options.h"
#include "batch/progress_bar.h"
#include "batch/record_list.h"

namespace qd::batch {
namespace {

using Arg = OptionSpec::Arg;

// The names form and force share the prefix "for", so the abbreviation cases can be ambiguous. A 0
// in the last place means the option has no letter form. The table has no help entry, yet the
// cases below expect --he and -h to give it.
const std::vector<OptionSpec> kSpecs = {{"form", Arg::Required, 0},     {"force", Arg::None, 'f'},
                                        {"output", Arg::Required, 'o'}, {"printer", Arg::Optional, 0},
                                        {"quiet", Arg::None, 'q'},      {"start", Arg::Required, 0}};

// The parse as one text: each option as name or name=value, then "|" and the operands.
std::string parsed(const std::vector<std::string>& args) {
  // A refusal becomes text too, so one table can hold both results and errors.
  try {
    const ParsedArgs p = parseArgs(args, kSpecs);
    std::string out;
    // A value that is given but empty still prints its "=", which keeps "--form=" apart from a
    // bare "--printer".
    for (const GivenOption& o : p.options) out += std::string(o.name) + (o.value ? "=" + *o.value : "") + " ";
    out += "|";
    for (const std::string& a : p.operands) out += " " + a;
    return out;
  } catch (const UsageError& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(BatchOptions, LongShortBundledAndOperands) {
  // In -qfoF, q and f take no value, so the scan goes on to o, which takes the remaining F as its
  // value. An optional value counts only after "=", so in "--printer lp" the lp is an operand. A
  // lone "-" is an operand as well.
  const struct {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"T", "--form", "A B", "x"}, "form=A B | T x"},
      {{"--form=", "--output=-"}, "form= output=- |"},
      {{"--fo", "X"}, "error: option '--fo' is ambiguous"},
      {{"--for", "X"}, "error: option '--for' is ambiguous"},
      {{"--form", "X", "--forc"}, "form=X force |"},
      {{"--out", "F", "--st=3"}, "output=F start=3 |"},
      {{"-qfoF", "T"}, "quiet force output=F | T"},
      {{"-o", "F"}, "output=F |"},
      {{"-o"}, "error: option '-o' needs a value"},
      {{"--form"}, "error: option '--form' needs a value"},
      {{"--quiet=yes"}, "error: option '--quiet' takes no value"},
      {{"--printer", "lp"}, "printer | lp"},
      {{"--printer=lp"}, "printer=lp |"},
      {{"-x"}, "error: unknown option '-x'"},
      {{"--nope"}, "error: unknown option '--nope'"},
      {{"-", "--", "--form", "-q"}, "| - --form -q"},
      {{"--he"}, "help |"},
      {{"-h"}, "help |"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.args), c.want) << c.args.front();
  const ParsedArgs p = parseArgs({"--start", "1", "--start=2"}, kSpecs);
  EXPECT_EQ(p.value("start"), "2") << "the last one counts";
}

TEST(BatchOptions, RecordListsAreSortedAndJoined) {
  auto text = [](std::string_view list) {
    try {
      std::string out;
      for (const auto& [a, b] : parseRecordList(list)) out += std::to_string(a) + "-" + std::to_string(b) + " ";
      return out;
    } catch (const UsageError& e) {
      return std::string("error");
    }
  };
  // The result is sorted and the repeated 2 appears once.
  EXPECT_EQ(text("7,2,10-11,2"), "2-2 7-7 10-11 ");
  // Ranges that touch are joined as well as those that overlap: 1-3 and 4 give 1-4, 6-9 and 8-12
  // give 6-12. A blank separates like a comma.
  EXPECT_EQ(text("1-3, 4 6-9,8-12"), "1-4 6-12 ");
  // The largest 32-bit number is accepted; one more is refused below.
  EXPECT_EQ(text("4294967295"), "4294967295-4294967295 ");
  for (const char* bad : {"", ",", "0", "a", "3-", "-3", "5-2", "4294967296", "1.5"})
    EXPECT_EQ(text(bad), "error") << bad;
}

TEST(BatchOptions, ProgressLineFitsItsWidth) {
  // 50 letters in 10 seconds is 5/s, so the other 150 need 30 seconds. The bar gets the 27 cells
  // the text leaves of 60, and a quarter of them, 6.75, is cut to 6 marks.
  EXPECT_EQ(ProgressBar::line(50, 200, 10, 60), "[######.....................] 50/200 letters  5/s  0:30 left");
  EXPECT_EQ(ProgressBar::line(200, 200, 4, 60).substr(0, 26), "[#########################");
  // A huge total at a very slow rate makes the numbers long, and the line must still fit.
  EXPECT_LE(ProgressBar::line(1, 4000000000u, 3600, 79).size(), 79u);
}

TEST(BatchOptions, ProgressBarDrawsOnOneLineAndWipesIt) {
  std::ostringstream err;
  {
    // The inner scope ends the bar's life before the text is read, so the wipe is included.
    ProgressBar bar(err, true, 1000);
    bar.update(1);
    bar.update(2);     // within the redraw interval: not drawn
    bar.update(1000);  // the last one always is
  }
  const std::string s = err.str();
  EXPECT_EQ(s.rfind("\r[", 0), 0u) << s;
  EXPECT_NE(s.find(" 1/1000 letters"), std::string::npos);
  EXPECT_EQ(s.find(" 2/1000 letters"), std::string::npos);
  EXPECT_NE(s.find(" 1000/1000 letters"), std::string::npos);
  // 81 bytes: a carriage return, 79 blanks and another carriage return.
  EXPECT_EQ(s.substr(s.size() - 81), "\r" + std::string(79, ' ') + "\r") << "wiped at the end";
  EXPECT_EQ(s.find('\n'), std::string::npos);

  std::ostringstream quiet;
  {
    // Switched off, the bar writes nothing, not even the final wipe.
    ProgressBar off(quiet, false, 1000);
    off.update(500);
  }
  EXPECT_EQ(quiet.str(), "");
}

}  // namespace
}  // namespace qd::batch
