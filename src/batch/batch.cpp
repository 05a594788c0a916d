// The batch commands' table: names, option lists, help texts, and the one
// place where failures become messages and exit statuses.
#include "batch/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "batch/batch_errors.h"
#include "batch/batch_session.h"
#include "batch/commands.h"
#include "batch/page_options.h"
#include "platform/core/code_pages.h"
#include "platform/core/cp437_text.h"
#include "platform/core/usable_cpus.h"

namespace qd::batch {

namespace {

using Arg = OptionSpec::Arg;

// One row of the table that drives the batch commands. findCommand, commandsSummary and runGuarded
// read their data from these rows, so a new command needs a row in commands() and a run function,
// with no other change in this file. The string_view members own nothing; the rows point them at
// string literals, which live as long as the program.
struct Command {
  // Compared exactly and case-sensitively with the first word of the command line. It also starts
  // each message ("quilldoc count: ...") and appears in the hint after a usage error.
  std::string_view name;
  std::string_view synopsis;  // for `quilldoc --help`
  std::string_view summary;
  std::string_view help;  // `quilldoc NAME --help`
  // What parseArgs accepts for this command. The help text is separate and nothing ties the two
  // together, so an option added or dropped here has to be changed in `help` by hand.
  std::vector<OptionSpec> options;
  // Receives the arguments already parsed and returns the exit status. It may throw: runGuarded
  // turns the exception into a message and a status.
  int (*run)(const ParsedArgs&, CommandIo&);
};

// Rows are copied into the vector, shared option constants included, and their order is the order
// of the listing in `quilldoc --help`.
const std::vector<Command>& commands() {
  // Built once, on the first call, and const from then on. Since the vector never grows or moves
  // afterwards, the row pointers findCommand gives out stay valid until the program ends.
  static const std::vector<Command> list = {
      {"print",
       "print TABLE --form DESCRIPTION [OPTION]...",
       "merge a form with the records of TABLE",
       "Usage: quilldoc print TABLE --form DESCRIPTION [OPTION]...\n"
       "Merge the form DESCRIPTION of FORM.DBF (in the current directory) with the\n"
       "records of TABLE: every record, or those selected below, in record order.\n"
       "Letters go to standard output unless --output or --printer is given. A\n"
       "file holds what the screen's print run writes: each letter followed by\n"
       "five line ends. The printer gets one job, a form feed after each letter.\n"
       "A FILE ending in .pdf (or --format pdf) gets one PDF: every letter starts\n"
       "on a new page, in DejaVu Sans Mono sized so that the width fits.\n"
       "\n"
       "Selection (one of):\n"
       "  --query DESCRIPTION   the query saved for TABLE under DESCRIPTION\n"
       "  --where EXPRESSION    the records an xBase expression holds for\n"
       "  --records LIST        record numbers and ranges, e.g. 3,7,10-14\n"
       "Options:\n"
       "      --start RECNO     begin at record RECNO\n"
       "      --limit N         print at most N letters\n"
       "      --width N         line width of the letters, 5 to 254 (default 80)\n"
       "  -o, --output FILE     write the letters to FILE (- is standard output)\n"
       "      --each TEMPLATE   one file per letter, named by TEMPLATE: each\n"
       "                        {EXPRESSION} is replaced by its value for the\n"
       "                        record, e.g. 'letters/{TRIM(NAME)}-{RECNO()}.pdf';\n"
       "                        .pdf files are PDFs, others text\n"
       "      --format FORMAT   text or pdf (default: pdf for a FILE ending in .pdf)\n"
       "      --paper PAPER     a4, letter, legal, a5 or WIDTHxHEIGHT in mm\n"
       "                        (default: the system's paper, /etc/papersize)\n"
       "      --margins MM      margins in mm (default 20)\n"
       "      --orientation O   auto (default), portrait or landscape; auto turns\n"
       "                        the page when the font would be under 8 pt\n"
       "      --printer[=DEST]  print to the CUPS destination DEST (default:\n"
       "                        QUILLDOC_PRINTER, else your CUPS default); a\n"
       "                        queue with a driver gets the letters as PDF, a\n"
       "                        page per letter, laid out by the page options\n"
       "      --raw             send the printer plain text even so\n"
       "      --encoding ENC    cp437 (default) or utf-8, for file output and\n"
       "                        the description and expression given (without\n"
       "                        it, a text given in UTF-8 is read as UTF-8)\n"
       "  -f, --force           replace an existing output file\n"
       "      --codepage CP     the code page of TABLE's text (1251, cp866, utf-8,\n"
       "                        ...), when its .cpg file or header says wrong\n"
       "  -n, --dry-run         list the record numbers and the number of letters\n"
       "                        that would be printed; write nothing\n"
       "  -q, --quiet           no progress bar on the terminal\n"
       "      --threads N       count the selection with at most N threads\n"
       "                        (default: QUILLDOC_THREADS, else one per CPU\n"
       "                        this process may use; 1: one thread alone)\n"
       "  -h, --help            show this help\n",
       {{"form", Arg::Required, 0},
        kQueryOption,
        kWhereOption,
        {"records", Arg::Required, 0},
        {"start", Arg::Required, 0},
        {"limit", Arg::Required, 0},
        {"width", Arg::Required, 0},
        {"output", Arg::Required, 'o'},
        {"printer", Arg::Optional, 0},
        kEncodingOption,
        kForceOption,
        kCodePageOption,
        kFormatOption,
        kPaperOption,
        kMarginsOption,
        kOrientationOption,
        {"each", Arg::Required, 0},
        {"raw", Arg::None, 0},
        {"dry-run", Arg::None, 'n'},
        {"quiet", Arg::None, 'q'},
        kThreadsOption},
       runPrint},
      {"mail",
       "mail TABLE --form D --to EXPR --subject TEXT --from ADDRESS [OPTION]...",
       "send the letters of a form by e-mail (a dry run without --send)",
       "Usage: quilldoc mail TABLE --form DESCRIPTION --to EXPR --subject TEXT --from ADDRESS [OPTION]...\n"
       "Make one e-mail per selected record of TABLE, the letter of the form\n"
       "DESCRIPTION (FORM.DBF) as its text, in UTF-8. Without --send nothing is\n"
       "sent: the first message is shown and the messages are counted. With\n"
       "--send they go through the SMTP server one at a time, each logged.\n"
       "\n"
       "  --to EXPR             the address, an xBase expression: TRIM(EMAIL), or\n"
       "                        TRIM(NAME)+\" <\"+TRIM(EMAIL)+\">\"; records without a\n"
       "                        valid address are skipped and listed on stderr\n"
       "  --subject TEXT        the subject; {EXPR} pieces are the record's values\n"
       "  --from ADDRESS        the sender, \"Name <local@domain>\"; may hold {EXPR}\n"
       "  --cc EXPR             more recipients, from the record\n"
       "  --reply-to ADDRESS    the address replies go to; may hold {EXPR}\n"
       "  --attach EXPR         a file to attach, named by the record; a missing\n"
       "                        file fails that record, not the run\n"
       "  --attach-dir DIR      the folder attachments must lie in (default: the\n"
       "                        current directory)\n"
       "Selection (one of), as for print:\n"
       "  --query DESCRIPTION   the query saved for TABLE under DESCRIPTION\n"
       "  --where EXPRESSION    the records an xBase expression holds for\n"
       "  --records LIST        record numbers and ranges, e.g. 3,7,10-14\n"
       "      --start RECNO     begin at record RECNO\n"
       "      --limit N         at most N records\n"
       "      --width N         line width of the letters, 5 to 254 (default 80)\n"
       "Sending:\n"
       "      --send            send the messages (without it: a dry run)\n"
       "      --smtp URL        smtp://HOST[:PORT] (STARTTLS required unless HOST\n"
       "                        is this machine) or smtps://HOST[:PORT]; default\n"
       "                        QUILLDOC_SMTP, else smtp://localhost\n"
       "      --starttls        require STARTTLS on this machine's server too\n"
       "      --cacert FILE     trust the certificates in FILE beside the system's\n"
       "      --rate N          at most N messages a minute\n"
       "      --log FILE        the log, one JSON line a message (default\n"
       "                        TABLE-FORM.mail.log here)\n"
       "      --resume          skip the records the log shows sent\n"
       "      --as text|pdf     the letter as the message's text (the default), or\n"
       "                        attached as a one-letter PDF, the text then being\n"
       "                        its first paragraph\n"
       "      --pdf-name TEMPLATE  the PDF's name, {EXPR} pieces from the record\n"
       "                        (default letter-{RECNO()}.pdf)\n"
       "      --body-form DESCRIPTION  the form whose letter is the text with --as pdf\n"
       "      --paper, --margins, --orientation  the PDF's pages, as for print\n"
       "      --encoding ENC    cp437 or utf-8: the encoding of the texts given\n"
       "      --codepage CP     the code page of TABLE's text, as for print\n"
       "      --threads N       count the selection with at most N threads\n"
       "  -q, --quiet           no progress bar and no summary when all went well\n"
       "  -h, --help            show this help\n"
       "Credentials for AUTH come from QUILLDOC_SMTP_USER and QUILLDOC_SMTP_PASSWORD,\n"
       "or from ~/.netrc; never from the command line. Exit status: 0 when every\n"
       "message with an address was sent, 1 otherwise, 2 for a usage error.\n",
       {{"form", Arg::Required, 0},
        {"to", Arg::Required, 0},
        {"subject", Arg::Required, 0},
        {"from", Arg::Required, 0},
        {"cc", Arg::Required, 0},
        {"reply-to", Arg::Required, 0},
        {"attach", Arg::Required, 0},
        {"attach-dir", Arg::Required, 0},
        kQueryOption,
        kWhereOption,
        {"records", Arg::Required, 0},
        {"start", Arg::Required, 0},
        {"limit", Arg::Required, 0},
        {"width", Arg::Required, 0},
        {"send", Arg::None, 0},
        {"smtp", Arg::Required, 0},
        {"starttls", Arg::None, 0},
        {"cacert", Arg::Required, 0},
        {"rate", Arg::Required, 0},
        {"log", Arg::Required, 0},
        {"resume", Arg::None, 0},
        {"as", Arg::Required, 0},
        {"pdf-name", Arg::Required, 0},
        {"body-form", Arg::Required, 0},
        kPaperOption,
        kMarginsOption,
        kOrientationOption,
        kEncodingOption,
        kCodePageOption,
        {"quiet", Arg::None, 'q'},
        kThreadsOption},
       runMail},
      {"count",
       "count TABLE (--query DESCRIPTION | --where EXPRESSION)",
       "count the matching records",
       "Usage: quilldoc count TABLE (--query DESCRIPTION | --where EXPRESSION)\n"
       "Print the number of records of TABLE that match: the same count as the\n"
       "query builder's \"Count\" item (every record, deleted ones included).\n"
       "\n"
       "  --query DESCRIPTION   the query saved for TABLE under DESCRIPTION\n"
       "  --where EXPRESSION    an xBase expression over the fields of TABLE\n"
       "  --encoding ENC        cp437 or utf-8: the encoding of the description\n"
       "                        and the expression given (without it, a text in\n"
       "                        UTF-8 is read as UTF-8, any other as cp437)\n"
       "  --threads N           count with at most N threads (default:\n"
       "                        QUILLDOC_THREADS, else one per CPU this process\n"
       "                        may use; 1: one thread alone)\n"
       "  --codepage CP         the code page of TABLE's text (1251, cp866, utf-8,\n"
       "                        ...), when its .cpg file or header says wrong\n"
       "  -h, --help            show this help\n",
       {kQueryOption, kWhereOption, kEncodingOption, kThreadsOption, kCodePageOption},
       runCount},
      {"forms",
       "forms list | show | export | import | rename | delete ...",
       "manage the form library FORM.DBF",
       "Usage: quilldoc forms list\n"
       "       quilldoc forms show DESCRIPTION\n"
       "       quilldoc forms export DESCRIPTION FILE\n"
       "       quilldoc forms import DESCRIPTION FILE\n"
       "       quilldoc forms rename OLD NEW\n"
       "       quilldoc forms delete DESCRIPTION\n"
       "       quilldoc forms convert --to utf-8|cp437\n"
       "Manage the form library FORM.DBF of the current directory. Forms are named\n"
       "by their descriptions (case and surrounding blanks do not matter). export\n"
       "writes the form's text to FILE (- is standard output), import stores FILE\n"
       "(- is standard input) as the form DESCRIPTION, creating the library when\n"
       "it is missing (in UTF-8 when the letter needs characters code page 437\n"
       "lacks). delete marks the form deleted; nothing is packed. convert turns\n"
       "the library into UTF-8 (marked by FORM.CPG: it holds any character)\n"
       "or back into code page 437, and refuses when a character would be lost.\n"
       "\n"
       "  --encoding ENC   cp437 (default) or utf-8: the texts written and read,\n"
       "                   the listing and the descriptions given; without it,\n"
       "                   a file or description in UTF-8 is read as UTF-8, as\n"
       "                   the screen's import reads a file\n"
       "  -f, --force      export: replace FILE; import: replace the text of an\n"
       "                   existing form of that description\n"
       "  -h, --help       show this help\n",
       {kEncodingOption, kForceOption, kToOption},
       runForms},
      {"queries",
       "queries TABLE list | show | delete ...",
       "the queries saved for TABLE",
       "Usage: quilldoc queries TABLE list\n"
       "       quilldoc queries TABLE show DESCRIPTION\n"
       "       quilldoc queries TABLE delete DESCRIPTION\n"
       "The queries saved for TABLE in QUERIES.DBF from the query builder. list\n"
       "prints each description, a tab and the query; of two queries saved under\n"
       "one description the newer counts (the older is listed with a third column,\n"
       "\"(superseded: ...)\"). delete marks it deleted.\n"
       "\n"
       "  --encoding ENC   cp437 (default) or utf-8, as for forms\n"
       "  --codepage CP    the code page of TABLE's text, as for count\n"
       "  -h, --help       show this help\n",
       {kEncodingOption, kCodePageOption},
       runQueries},
  };
  return list;
}

// A linear search over the few rows, returning the row itself or null when no name matches.
// Abbreviations are not matched: "prin" finds nothing. runCommand needs the row, while isCommand
// only asks whether there is one.
const Command* findCommand(std::string_view word) {
  for (const Command& c : commands()) {
    if (c.name == word) return &c;
  }
  return nullptr;
}

}  // namespace

// Only the message goes through printableMessage. The prefix io.who is written as it is, because
// runCommand builds it from a name in the table and not from user text.
void say(CommandIo& io, std::string_view message) { io.err << io.who << printableMessage(message, io.charset) << '\n'; }

// `what` describes the expected operands and is quoted in both messages. Too few is tested first;
// for too many, the first surplus operand is named: with count 1 and the operands A B C, the
// message is about B. The index is valid there because size() is greater than count.
void expectOperands(const ParsedArgs& args, std::size_t count, const char* what) {
  if (args.operands.size() < count) throw UsageError(std::string("missing operand: ") + what);
  if (args.operands.size() > count)
    throw UsageError("unexpected operand '" + args.operands[count] + "' (" + what + ")");
}

// The sources are tried in order and the first one present decides, even when its value is bad: a
// wrong --threads is an error and does not fall back to the environment. With --threads 4 the
// result is 4 and QUILLDOC_THREADS is not even read.
int threadsOption(const ParsedArgs& args) {
  // Shared by both sources so that they obey the same range; `what` puts the culprit in the
  // message, which matters when the bad value comes from the environment and not from the command
  // line just typed.
  auto checked = [](std::string_view what, const std::string& text) {
    const auto n = parseThreadCount(text);
    if (!n)
      throw UsageError(std::string(what) + " '" + text + "': give a number from 1 to " + std::to_string(kMaxThreads));
    return *n;
  };
  if (const auto v = args.value(kThreadsOption.name)) return checked("--threads", *v);
  // A variable that is set but empty still counts as set: getenv gives a non-null pointer, so its
  // text is checked like any other and not skipped.
  if (const char* env = std::getenv("QUILLDOC_THREADS")) return checked("QUILLDOC_THREADS", env);
  // Zero lies outside the range a user may give, so callers can tell "nothing was asked for" from
  // a chosen number, including an explicit 1.
  return 0;
}

// An absent option and an explicit cp437 give the same result. Callers that treat the two
// differently, such as textIn, which examines the bytes only when no encoding was named, must test
// args.has first.
TextEncoding encodingOption(const ParsedArgs& args) {
  const auto name = args.value(kEncodingOption.name);
  if (!name) return TextEncoding::Cp437;
  if (const auto enc = textEncodingNamed(*name)) return *enc;
  throw UsageError("unknown encoding '" + *name + "' (use cp437 or utf-8)");
}

// An unknown name throws instead of giving nullopt, because nullopt already has a meaning: the
// table's own .cpg file or header decides. Returning it for a misspelt name would silently ignore
// what the user asked for.
std::optional<int> codePageOption(const ParsedArgs& args) {
  const auto name = args.value(kCodePageOption.name);
  if (!name) return std::nullopt;
  if (const auto number = codePageNamed(*name)) return number;
  throw UsageError("unknown code page '" + *name + "' (e.g. 1251, cp866, windows-1250, utf-8)");
}

// A notice is not a failure: it is printed through say, with the command's prefix, and nothing is
// thrown, so the command goes on and its exit status is unaffected.
void sayOpenNotice(const Table& table, CommandIo& io) {
  if (const std::string& notice = table.openNotice(); !notice.empty()) say(io, notice);
}

// A named encoding is obeyed without looking at the bytes; guessing happens only without one. Take
// the bytes C3 A9: without --encoding they pass as UTF-8 and become the single CP437 byte 82 (e
// acute), but with --encoding cp437 they are read as two separate CP437 characters. Plain ASCII
// comes out the same either way.
std::string textIn(const ParsedArgs& args, std::string_view bytes) {
  if (args.has(kEncodingOption.name)) return decodeText(encodingOption(args), bytes);
  return isUtf8Text(bytes) ? utf8TextToCp437(bytes) : std::string(bytes);
}

// Works in two steps: decide whether the given bytes are UTF-8 or CP437, then recode them from
// that page into the table's. For a table in code page 1251, the UTF-8 bytes D0 96 (Cyrillic Zhe)
// become the one byte C6, which is how the table stores that letter.
std::string textInCodePage(const ParsedArgs& args, std::string_view given, const CodePage& page) {
  // Tables in CP437 take the path of textIn, so the fallback for unheld characters further down
  // applies only to other code pages.
  if (page.isCp437()) return textIn(args, given);
  // The same rule as in textIn: the option if given, otherwise the look of the bytes. utf8TextIn
  // and expressionInCodePage repeat this test, so a change to the rule belongs in all four
  // functions, or one argument would be read differently from another.
  const bool utf8 = args.has(kEncodingOption.name) ? encodingOption(args) == TextEncoding::Utf8 : isUtf8Text(given);
  std::string out;
  char32_t unheld = 0;
  // On failure the whole original text is returned in place of whatever recodeText left in `out`,
  // so a half-converted text never gets into a comparison. Which character was at fault is dropped
  // here; expressionInCodePage passes it on.
  if (!recodeText(given, *CodePage::load(utf8 ? kUtf8CodePage : 437), page, out, unheld)) out = std::string(given);
  return out;
}

// The counterpart of textIn for callers that want UTF-8, so characters CP437 lacks survive. UTF-8
// input is copied byte for byte; CP437 input is encoded, the byte 82 becoming C3 A9.
std::string utf8TextIn(const ParsedArgs& args, std::string_view bytes) {
  const bool utf8 = args.has(kEncodingOption.name) ? encodingOption(args) == TextEncoding::Utf8 : isUtf8Text(bytes);
  return utf8 ? std::string(bytes) : encodeText(TextEncoding::Utf8, bytes);
}

// Unlike textInCodePage this has no fallback to the given text: an expression with an unheld
// character yields nullopt, and the caller can refuse it and name the character. There is also no
// shortcut for CP437, so an expression for a CP437 table is held to the same rule. `unheld` is of
// use only when nothing is returned.
std::optional<std::string> expressionInCodePage(const ParsedArgs& args, std::string_view given, const CodePage& page,
                                                char32_t& unheld) {
  const bool utf8 = args.has(kEncodingOption.name) ? encodingOption(args) == TextEncoding::Utf8 : isUtf8Text(given);
  std::string out;
  if (!recodeText(given, *CodePage::load(utf8 ? kUtf8CodePage : 437), page, out, unheld)) return std::nullopt;
  return out;
}

bool isCommand(std::string_view word) { return findCommand(word) != nullptr; }

// Two lines per command: the synopsis after "  quilldoc ", then the summary indented by six
// blanks. For count the second line reads "      count the matching records". The text ends with a
// line end, so the caller can write on directly.
std::string commandsSummary() {
  std::string s;
  for (const Command& c : commands())
    s += "  quilldoc " + std::string(c.synopsis) + "\n      " + std::string(c.summary) + "\n";
  return s;
}

namespace {

// Runs one command and turns its outcome into an exit status. `args` must not be empty, since the
// command name at its front is skipped with begin() + 1; runCommand has checked that. Parsing
// happens inside the try block, so a bad option is reported in the same way as an error raised
// while the command runs.
int runGuarded(const Command& c, const std::vector<std::string>& args, CommandIo& io) {
  std::ostream& out = io.out;
  try {
    const ParsedArgs parsed = parseArgs(std::vector<std::string>(args.begin() + 1, args.end()), c.options);
    // --help wins over the command itself: the text is printed, run is not called, and the comma
    // expression yields kExitDone. Help output then passes through the same write check as other
    // results.
    const int code = parsed.has("help") ? (out << c.help, kExitDone) : c.run(parsed, io);
    // Output may still sit in the stream's buffer, where a full disk or a closed pipe has not
    // shown up yet. Flushing before the test brings such an error out while the status can still
    // change; without it a script could see 0 for a truncated file.
    out.flush();
    if (!out) {
      say(io, "standard output: write error");
      return kExitFailure;
    }
    return code;
  } catch (const UsageError& e) {
    // Only this handler adds the hint at --help and returns 2 itself. The handlers after it print
    // their message and fall through to the kExitFailure at the end. UsageError and CommandFailure
    // both derive from std::runtime_error, so they must stay ahead of the std::exception handler,
    // which would otherwise catch usage errors and give them status 1.
    say(io, e.what());
    io.err << "Try 'quilldoc " << c.name << " --help' for more information.\n";
    return kExitUsage;
  } catch (const CommandFailure& e) {
    say(io, e.what());
  } catch (const RuntimeError& e) {
    // Platform errors are worded by describeError, which adds the file and the system's reason
    // where there is one.
    say(io, describeError(e));
  } catch (const std::exception& e) {  // out of memory, a file system error
    say(io, e.what());
  }
  return kExitFailure;
}

}  // namespace

// The three flags depend on redirection. With standard output sent to a file and errors left on
// the screen, out is false, err is true and same is false, so a progress bar may be drawn without
// mixing with the results.
Terminals standardTerminals() {
  Terminals t;
  t.out = ::isatty(STDOUT_FILENO) == 1;
  t.err = ::isatty(STDERR_FILENO) == 1;
  struct stat out {
  }, err{};
  // The && chain asks fstat only when both descriptors are terminals, and a failing fstat leaves
  // `same` false. st_rdev is the number of the terminal device itself, so two descriptors opened
  // separately on one terminal still compare equal; st_dev would name the file system holding the
  // device nodes, which different terminals share.
  t.same = t.out && t.err && ::fstat(STDOUT_FILENO, &out) == 0 && ::fstat(STDERR_FILENO, &err) == 0 &&
           out.st_rdev == err.st_rdev;
  return t;
}

// The entry point: finds the row, sets up the signals and the streams, and leaves the run to
// runGuarded.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Terminals& terminals) {
  const Command* c = args.empty() ? nullptr : findCommand(args[0]);
  // Nothing is printed for an empty command line or an unknown word, only status 2 is returned.
  // Callers are expected to have asked isCommand first.
  if (!c) return kExitUsage;
  // Outlives the messages: a signal that stopped the run ends the program
  // once its message is out.
  RunSignals signals;
  // The members are filled by position, and CommandIo lists the flag for err before the one for
  // out, the reverse of the two streams. Both flags are bool, so swapping them would compile
  // unnoticed. charset is left to its default, the user's locale.
  CommandIo io{out,    err, terminals.err, terminals.out, terminals.same, "quilldoc " + std::string(c->name) + ": ",
               signals};
  const int code = runGuarded(*c, args, io);
  // Reported for status 0 only, after the output was flushed and checked. A run that failed or was
  // stopped does not count as done.
  if (code == kExitDone) signals.workDone();
  return code;
}

}  // namespace qd::batch
