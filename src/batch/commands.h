// The batch commands, one function each, and what they share: the standard
// streams they write to and the option lists of their command lines.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/options.h"
#include "batch/run_signals.h"
#include "platform/core/terminal_charset.h"
#include "platform/core/text_encoding.h"

namespace qd {
class CodePage;
class Table;
}  // namespace qd

namespace qd::batch {

struct CommandIo {
  std::ostream& out;                          // results
  std::ostream& err;                          // progress and messages
  bool errIsTerminal = false;                 // a progress bar may be drawn on err
  bool outIsTerminal = false;                 // text from files on out is made safe to show
  bool sameTerminal = false;                  // out and err are the one terminal
  std::string who;                            // "quilldoc COMMAND: ", the start of a message
  RunSignals& signals;                        // what SIGINT, SIGTERM and SIGHUP do meanwhile
  TerminalCharset charset = localeCharset();  // what the user's terminal shows
};

// Writes "quilldoc COMMAND: " and the message as a line on err, its text
// from files or the command line made printable (no control byte reaches
// the terminal raw; CP437 and UTF-8 shown in the terminal's set).
void say(CommandIo& io, std::string_view message);

// What the table layer said when it opened `table` (a file holding fewer
// records than its header counts), as a message on err; nothing when it
// said nothing.
void sayOpenNotice(const Table& table, CommandIo& io);

// Each runs one command from its parsed arguments and returns the exit
// status; failures are thrown (UsageError, CommandFailure, RuntimeError).
int runPrint(const ParsedArgs& args, CommandIo& io);
int runCount(const ParsedArgs& args, CommandIo& io);
int runForms(const ParsedArgs& args, CommandIo& io);
int runQueries(const ParsedArgs& args, CommandIo& io);
int runMail(const ParsedArgs& args, CommandIo& io);

// Options shared by several commands.
inline constexpr OptionSpec kEncodingOption{"encoding", OptionSpec::Arg::Required, 0};
inline constexpr OptionSpec kForceOption{"force", OptionSpec::Arg::None, 'f'};
inline constexpr OptionSpec kQueryOption{"query", OptionSpec::Arg::Required, 0};
inline constexpr OptionSpec kWhereOption{"where", OptionSpec::Arg::Required, 0};
inline constexpr OptionSpec kThreadsOption{"threads", OptionSpec::Arg::Required, 0};
inline constexpr OptionSpec kCodePageOption{"codepage", OptionSpec::Arg::Required, 0};
inline constexpr OptionSpec kToOption{"to", OptionSpec::Arg::Required, 0};

// The code page --codepage names for the data table's text (nothing when it
// is not given: the table's .cpg file or header says it); a name that is
// none is a UsageError.
std::optional<int> codePageOption(const ParsedArgs& args);

// The value of --encoding (code page 437 when it is not given); a name
// that is neither is a UsageError.
TextEncoding encodingOption(const ParsedArgs& args);

// The threads a count may use: --threads N, else QUILLDOC_THREADS, else 0
// (one per CPU the process may use). A value that is not a number from 1
// to kMaxThreads is a UsageError.
int threadsOption(const ParsedArgs& args);

// Text coming in (an argument, a file to import) as code page 437: in the
// encoding --encoding names; without it, as the screen's import reads a
// file, UTF-8 when it is well-formed UTF-8 with letters above 127 (what a
// shell or an editor of today gives), else code page 437 as it is.
std::string textIn(const ParsedArgs& args, std::string_view bytes);

// Text coming in as UTF-8: as given in UTF-8 (--encoding utf-8, or
// well-formed UTF-8 without --encoding), else code page 437 turned into it.
std::string utf8TextIn(const ParsedArgs& args, std::string_view bytes);

// Text given for comparing with a table's text, in that table's code page
// (textIn for code page 437); a character the code page lacks is kept as
// given, so the text matches nothing.
std::string textInCodePage(const ParsedArgs& args, std::string_view given, const CodePage& page);

// An xBase expression given on the command line (UTF-8 or code page 437, as
// textIn reads text), its text constants in `page`, the code page of the
// table it works on, as that table's bytes are compared and its values
// made. Nothing when it holds a character `page` lacks: `unheld` names it.
std::optional<std::string> expressionInCodePage(const ParsedArgs& args, std::string_view given, const CodePage& page,
                                                char32_t& unheld);

// The operands a command takes, checked: exactly `count` of them, or a
// UsageError naming what is missing or extra.
void expectOperands(const ParsedArgs& args, std::size_t count, const char* what);

}  // namespace qd::batch
