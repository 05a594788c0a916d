// QUILLDOC, the program's entry: fixes the console settings and the colour
// scheme, paints the background, finds the data table (from the command line
// or from a pick list of the tables here), opens it and hands over to the
// main menu.
#include "shell/quilldoc.h"

#include <cstdlib>
#include <optional>

#include "forms/data_table_name.h"
#include "platform/console/console.h"
#include "platform/core/code_pages.h"
#include "platform/files/files.h"
#include "platform/runtime/runtime.h"
#include "platform/table/table_builder.h"
#include "platform/value/text.h"
#include "query_builder/query_builder.h"
#include "shell/error_guard.h"
#include "shell/main_menu.h"
#include "toolkit/dialogs.h"
#include "toolkit/pick_lists.h"
#include "video/video.h"

#ifndef QUILLDOC_VERSION
#define QUILLDOC_VERSION "1.0.0"
#endif

namespace qd {

namespace {

struct ColourScheme {
  const char* name;
  const char* colour;
  const char* mono;
};
// Set before the toolkit starts, so that it keeps them and never reads or
// writes a colour scheme file of its own.
constexpr ColourScheme kColours[] = {
    {"C_NORMCOL", "W/B,GR+/R,,,W/N", "w/n,n/w,,,+w/n"},
    {"C_NORMMENU", "W/B,N/R,,,W/N", "w/n,n/w"},
    {"C_POPCOL", "N/W,W+/B,,,N/BG", "n/w,+w/n,,,w/n"},
    {"C_POPMENU", "N/W,W+/RB,,,N/BG", "n/w,w/n"},
};

void setPublic(Runtime& rt, std::string_view name, Value v) { rt.vars.declarePublic(name) = std::move(v); }

void fixConsoleSettings(Runtime& rt) {
  Console& con = rt.console;
  con.settings.set(Setting::Confirm, false);
  con.settings.set(Setting::Bell, false);
  con.settings.set(Setting::Scoreboard, false);
  con.keyboard.setTypeahead(50);
  // Two-digit years: the query layer's epoch (1950-2049), for every date
  // typed or read from here on.
  registerQueryFunctions(rt);
  capslock(rt);
  setPublic(rt, "XPLODE", Value::logic(true));
  const bool colour = con.screen.colorDisplay();
  for (const ColourScheme& c : kColours) setPublic(rt, c.name, Value::chr(colour ? c.colour : c.mono));
}

void paintBackground(Runtime& rt) {
  rt.screen.clear();
  att(rt, 0, 0, 24, 79, 8, "\xB1");
}

// Ends start-up with lines on an otherwise cleared screen, each after a new
// line; `said` (when given) receives them for the restored terminal.
int endWith(Runtime& rt, const std::vector<std::string_view>& lines, std::string* said) {
  rt.screen.clear();
  std::string text;
  for (std::string_view line : lines) {
    rt.output.qout(line);
    if (!text.empty()) text += '\n';
    text += line;
  }
  if (said) *said = text;
  return kExitUsage;
}

int showUsage(Runtime& rt, std::string* said) { return endWith(rt, {kUsageLine}, said); }

// Start-up without a data table: the name looked for (when one was given),
// the tables there are instead (or that there are none), and the usage line.
int showNoSuchTable(Runtime& rt, const std::string* name, std::string* said) {
  std::vector<std::string> lines;
  if (name) lines.push_back(" No table " + *name + " here, nor " + *name + ".dbf.");
  const std::vector<std::string> tables = dataTablesHere();
  if (tables.empty()) {
    lines.emplace_back(" There is no dBASE table (*.dbf) in this directory.");
  } else {
    // Four screen lines of names at most (room left for the count of the
    // rest): a directory of hundreds of tables still fits the screen.
    constexpr std::size_t kWidth = 64;
    constexpr int kMostLines = 4;
    std::string line = " Tables here:";
    int nameLines = 1;
    std::size_t shown = 0;
    for (const std::string& table : tables) {
      const bool first = shown == 0;
      if (!first && line.size() + 2 + table.size() > kWidth) {
        if (nameLines == kMostLines) break;
        lines.push_back(line + ",");
        line = "             ";
        ++nameLines;
      } else if (!first) {
        line += ",";
      }
      line += " " + table;
      ++shown;
    }
    if (shown < tables.size()) line += " and " + std::to_string(tables.size() - shown) + " more";
    lines.push_back(line);
  }
  lines.emplace_back(kUsageLine);
  return endWith(rt, std::vector<std::string_view>(lines.begin(), lines.end()), said);
}

// The "Select DBF" pick list of the tables in the current directory; the
// chosen name, or "" after Esc. `none` is set when there is no table at all.
std::string pickTable(Runtime& rt, bool& none) {
  const std::vector<std::string> names = directorySearch("*.dbf");
  none = names.empty();
  if (none) return {};
  Value dbfers = Value::array(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) *dbfers.at(i + 1) = Value::chr(names[i]);
  const int n = mchoice(rt, dbfers, 6, 25, 18, 45, "Select DBF");
  return n > 0 ? names[static_cast<std::size_t>(n) - 1] : std::string();
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& argv) {
  CommandLine cl;
  bool options = true;
  for (const std::string& a : argv) {
    if (options && a == "--") {
      options = false;
      continue;
    }
    if (options && (a == "--help" || a == "-h")) {
      cl.action = CommandLine::Action::Help;
      return cl;
    }
    if (options && a == "--version") {
      cl.action = CommandLine::Action::Version;
      return cl;
    }
    if (options && a.size() > 1 && a.front() == '-' && cl.action == CommandLine::Action::Run) {
      cl.action = CommandLine::Action::BadOption;
      cl.badOption = a;
      continue;  // a later --help or --version still wins
    }
    cl.args.push_back(a);
  }
  return cl;
}

std::string helpText() {
  return "Usage: quilldoc [TABLE]\n"
         "       quilldoc COMMAND [ARGUMENT]...   (the commands for scripts, below)\n"
         "QUILLDOC writes form letters and merges them with the records of a dBASE III table.\n"
         "\n"
         "TABLE is the data table (a .DBF file), with or without \".dbf\", in any case.\n"
         "Without TABLE, QUILLDOC offers the tables of the current directory in a list.\n"
         "The data table is only read, never changed. The form letters are kept in\n"
         "FORM.DBF and FORM.DBT in the current directory.\n"
         "\n"
         "Options:\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Environment:\n"
         "  QUILLDOC_PRINTER  the CUPS destination to print to (default: your CUPS default),\n"
         "                    or, when it begins with \"/\", a device or file that receives\n"
         "                    the letters raw in code page 437\n"
         "  QUILLDOC_ENCODING utf-8 writes the letters of a print run to a file in UTF-8;\n"
         "                    unset (or cp437), they are written in code page 437\n"
         "  QUILLDOC_CODEPAGE the code page of the table's text (1251, cp866, windows-1250,\n"
         "                    utf-8, ...), when its .cpg file or header says it wrong\n";
}

std::string versionText() { return "quilldoc " QUILLDOC_VERSION "\n"; }

int quilldoc(Runtime& rt, const std::vector<std::string>& args, std::string* said) {
  fixConsoleSettings(rt);
  paintBackground(rt);
  // A save killed last time must not show its half-made files in the table
  // list or stand in the way of the next save.
  removeBuilderLeftovers();

  std::string dbfname;
  if (args.empty()) {
    bool none = false;
    dbfname = pickTable(rt, none);
    if (none) return showNoSuchTable(rt, nullptr, said);
    if (dbfname.empty()) {
      rt.screen.clear();
      return 0;
    }
  } else {
    dbfname = args.front();
  }

  const std::optional<std::string> resolved = resolveDataTable(dbfname);
  if (!resolved) return showNoSuchTable(rt, &dbfname, said);
  const std::string& path = *resolved;
  if (const std::string_view refusal = ownTableRefusal(path); !refusal.empty()) {
    return endWith(rt, {refusal, kUsageLine}, said);
  }
  // The code page the user names for the table's text, before its .cpg
  // file and its header.
  std::optional<int> codePage;
  if (const char* named = std::getenv("QUILLDOC_CODEPAGE"); named && *named) {
    codePage = codePageNamed(named);
    if (!codePage) return endWith(rt, {"QUILLDOC_CODEPAGE names no code page known here", kUsageLine}, said);
  }
  underErrorPolicy(rt, [&] { rt.areas.use(path, {}, OpenMode::ReadOnly, codePage); });
  if (rt.areas.alias().empty()) return showUsage(rt, said);
  rt.useTextCodePageOf(*rt.areas.table());
  // A table the platform opened with a reservation (a file holding fewer
  // records than its header counts): said once, before the menu.
  if (const std::string& notice = rt.areas.table()->openNotice(); !notice.empty()) {
    std::vector<std::string> lines;
    for (std::size_t from = 0;;) {
      const std::size_t comma = notice.find(", ", from);
      lines.push_back(notice.substr(from, comma == std::string::npos ? comma : comma + 1 - from));
      if (comma == std::string::npos) break;
      from = comma + 2;
    }
    msg(rt, lines);
  }

  forml(rt);
  rt.screen.clear();
  return 0;
}

int runQuilldoc(Runtime& rt, const std::vector<std::string>& args, std::string* farewell) {
  try {
    try {
      return quilldoc(rt, args, farewell);
    } catch (const RuntimeError& e) {
      // An error outside every guarded operation: the policy decides; a
      // retry cannot resume here, so the program ends either way.
      rt.errorPolicy.apply(e);
      throw ProgramExit{1, e.message()};
    }
  } catch (const ProgramExit& e) {
    if (farewell) *farewell = e.message;
    return e.code;
  } catch (const TerminalClosed& e) {
    // Nothing more can be shown or asked: the program ends, and says why.
    if (farewell) *farewell = e.message;
    return 1;
  }
}

}  // namespace qd
