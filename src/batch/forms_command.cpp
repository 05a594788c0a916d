// quilldoc forms: the form library FORM.DBF from the shell. Listing and
// showing read it; import, rename and delete change one record each, with
// the table layer's locked writes (the lock the screen's appends take), so
// a library other copies have open stays whole. Nothing is packed: record
// numbers, which the screen's Select form list goes by, stay as they are.
// A library marked UTF-8 (FORM.CPG) takes and gives its texts in UTF-8;
// convert turns a library from one encoding into the other, never losing a
// character.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "batch/batch_errors.h"
#include "batch/batch_session.h"
#include "batch/commands.h"
#include "batch/output_file.h"
#include "batch/terminal_output.h"
#include "forms/form_store.h"
#include "forms/imported_text.h"
#include "platform/core/code_pages.h"
#include "platform/core/cp437.h"
#include "platform/core/cp437_text.h"
#include "platform/core/text_encoding.h"
#include "platform/files/files.h"
#include "platform/value/text.h"

namespace qd::batch {

namespace {

std::string trailingTrimmed(std::string_view s) { return std::string(rtrimView(s)); }

// A description for a form being stored: not blank, at most 50 characters.
std::string newDescription(std::string_view given, TextEncoding lib = TextEncoding::Cp437) {
  if (isBlank(given)) throw UsageError("a form needs a description");
  const std::optional<std::string> stored = storedDescription(given, lib);
  if (!stored) throw UsageError("a form description has at most " + std::to_string(kDescriptLen) + " characters");
  return *stored;
}

std::uint32_t requireForm(Table& lib, std::string_view description) {
  const auto recno = findForm(lib, description);
  if (!recno) throw CommandFailure(std::string(kFormFile) + ": no form '" + trailingTrimmed(description) + "'");
  return *recno;
}

// A text file read whole ("-": standard input; a pipe or a device such as
// a shell's <(...) is read as it comes), in the encoding textIn reads it in,
// made a form as the screen's import makes it: cut at a Ctrl-Z (said on
// standard error), line ends made CR LF. A directory is refused by name.
// Text given on the command line or in a file as UTF-8: as --encoding says,
// else UTF-8 when it is well-formed UTF-8, else code page 437.
bool givenInUtf8(const ParsedArgs& args, std::string_view bytes) {
  if (args.has(kEncodingOption.name)) return encodingOption(args) == TextEncoding::Utf8;
  return isUtf8Text(bytes);
}

// Given text for a library of `lib`'s encoding (a code page 437 library
// takes it as textIn reads it, substitutes and all, as ever).
std::string textFor(TextEncoding lib, const ParsedArgs& args, std::string_view bytes) {
  if (lib == TextEncoding::Cp437) return textIn(args, bytes);
  return givenInUtf8(args, bytes) ? std::string(bytes) : encodeText(TextEncoding::Utf8, bytes);
}

// A library's text for output: in --encoding (default: the library's own).
std::string textOut(TextEncoding lib, const ParsedArgs& args, std::string_view text) {
  const TextEncoding want = args.has(kEncodingOption.name) ? encodingOption(args) : lib;
  if (lib == TextEncoding::Cp437) return encodeText(want, text);
  return want == TextEncoding::Utf8 ? std::string(text) : utf8TextToCp437(text);
}

// A library's text for the terminal.
std::string textForTerminal(TextEncoding lib, std::string_view text, const TerminalCharset& charset) {
  if (lib == TextEncoding::Cp437) return terminalText(text, charset);
  if (!charset.utf8) return terminalText(utf8TextToCp437(text), charset);
  std::string out;  // UTF-8 as it is, CR LF as line ends, other controls as escapes
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c < 0x20 && c != '\n' && c != '\t') {
      out += printableText(std::string(1, static_cast<char>(c)), charset);
      continue;
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// Turns every form of the library into `to`: all texts checked first, so a
// character code page 437 lacks refuses the whole conversion and nothing
// is written; then each record, then the library's mark.
void convertLibrary(Table& lib, TextEncoding to) {
  const TextEncoding from = formEncoding(lib);
  if (from == to) return;
  const int descript = lib.fieldIndex("DESCRIPT"), memo = lib.fieldIndex("MEMO_ORIG");
  struct Converted {
    std::uint32_t recno;
    std::string description, text;
  };
  std::vector<Converted> all;
  for (std::uint32_t r = 1; r <= lib.recCount(); ++r) {
    lib.goTo(r);
    const std::string d(rtrimView(formDescriptionOf(lib))), t = formTextOf(lib);
    auto convert = [&](const std::string& s, const char* what) {
      if (to == TextEncoding::Utf8) return encodeText(TextEncoding::Utf8, s);  // line ends stay line ends
      std::string out;
      char32_t unheld = 0;
      if (!recodeText(s, *CodePage::load(kUtf8CodePage), CodePage::cp437(), out, unheld))
        throw CommandFailure(std::string(kFormFile) + ": the " + what + " of form '" + d + "' (record " +
                             std::to_string(r) + ") holds " + characterName(unheld) +
                             ", which code page 437 cannot hold; nothing was converted");
      return out;
    };
    Converted c{r, convert(d, "description"), convert(t, "text")};
    if (c.description.size() > static_cast<std::size_t>(kDescriptLen))
      throw CommandFailure(std::string(kFormFile) + ": the description of form '" + d + "' (record " +
                           std::to_string(r) + ") takes more than " + std::to_string(kDescriptLen) +
                           " bytes in UTF-8; rename it first; nothing was converted");
    c.description.resize(static_cast<std::size_t>(kDescriptLen), ' ');
    all.push_back(std::move(c));
  }
  for (const Converted& c : all) {
    lib.goTo(c.recno);
    lib.replace(descript, Value::chr(c.description));
    lib.replace(memo, Value::memo(c.text));
  }
  markFormEncoding(to);
}

std::string importBytes(const std::string& name) {
  std::string bytes;
  std::error_code ec;
  const auto kind = std::filesystem::status(name, ec).type();
  if (name == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else if (kind == std::filesystem::file_type::directory) {
    throw CommandFailure(name + " is a directory, not a text file");
  } else if (!ec && kind != std::filesystem::file_type::regular) {
    std::ifstream in(name, std::ios::binary);
    if (!in.is_open()) throw CommandFailure(name + ": cannot be opened");
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  } else {
    bytes = readTextFile(name);
  }
  return bytes;
}

// The form an import makes of the bytes, for a library of `lib`'s encoding.
std::string importedForm(const std::string& name, std::string_view bytes, const ParsedArgs& args, CommandIo& io,
                         TextEncoding lib) {
  ImportedText imported = importedFormText(textFor(lib, args, bytes));
  if (imported.leftOut > 0)
    say(io, (name == "-" ? std::string("standard input") : name) +
                ": the import stopped at a Ctrl-Z (the end mark of a DOS text file) after " +
                std::to_string(imported.cutAt) + " characters; the " + std::to_string(imported.leftOut) +
                " characters after it were left out");
  return std::move(imported.text);
}

}  // namespace

int runForms(const ParsedArgs& args, CommandIo& io) {
  if (args.operands.empty()) throw UsageError("missing action (list, show, export, import, rename or delete)");
  const std::string& action = args.operands[0];
  encodingOption(args);  // a bad --encoding is a usage error whatever the action
  const bool force = args.has(kForceOption.name);
  // An operand for the library: in its encoding.
  auto operandFor = [&](const Table& lib, std::size_t i) { return textFor(formEncoding(lib), args, args.operands[i]); };
  BatchSession session;

  if (action == "list") {
    expectOperands(args, 1, "forms list");
    Table& lib = session.openFormLibrary(OpenMode::ReadOnly);
    for (const FormEntry& e : formEntries(lib)) {
      if (e.deleted) continue;
      const std::string d = trailingTrimmed(e.description);
      const TextEncoding libEnc = formEncoding(lib);
      io.out << (io.outIsTerminal ? textForTerminal(libEnc, d, io.charset) : textOut(libEnc, args, d)) << '\n';
    }
    return kExitDone;
  }
  if (action == "show" || action == "export") {
    const bool show = action == "show";
    expectOperands(args, show ? 2 : 3, show ? "forms show DESCRIPTION" : "forms export DESCRIPTION FILE");
    Table& lib = session.openFormLibrary(OpenMode::ReadOnly);
    lib.goTo(requireForm(lib, operandFor(lib, 1)));
    // Shown on a terminal, safe and in its character set; otherwise (a pipe,
    // a file, export) byte for byte in the encoding asked for.
    const TextEncoding libEnc = formEncoding(lib);
    const bool toTerminal = (show || args.operands[2] == "-") && io.outIsTerminal;
    const std::string text =
        toTerminal ? textForTerminal(libEnc, formTextOf(lib), io.charset) : textOut(libEnc, args, formTextOf(lib));
    io.out.flush();
    TextOutput output(show ? "-" : args.operands[2], force, session.rt());
    output.write(text);
    output.commit();
    return kExitDone;
  }
  if (action == "import") {
    expectOperands(args, 3, "forms import DESCRIPTION FILE");
    // A library made by this import is made in UTF-8 when the letter needs
    // characters code page 437 lacks.
    newDescription(textIn(args, args.operands[1]));  // a bad description is told before the file is read
    const std::string bytes = importBytes(args.operands[2]);
    std::string cp437;
    char32_t unheld = 0;
    const bool beyond437 = givenInUtf8(args, bytes) &&
                           !recodeText(bytes, *CodePage::load(kUtf8CodePage), CodePage::cp437(), cp437, unheld);
    if (!fileExists(kFormFile)) createFormLibraryIfMissing(session.rt(), beyond437);
    Table& lib = session.openFormLibrary(OpenMode::ReadWrite, /*create=*/true);
    const TextEncoding libEnc = formEncoding(lib);
    const std::string description = newDescription(operandFor(lib, 1), libEnc);
    const std::string text = importedForm(args.operands[2], bytes, args, io, libEnc);
    if (libEnc == TextEncoding::Cp437 && beyond437)
      say(io, (args.operands[2] == "-" ? std::string("standard input") : args.operands[2]) + ": " +
                  characterName(unheld) +
                  " and every other character code page 437 lacks became a substitute; "
                  "'quilldoc forms convert --to utf-8' makes the library keep every character");
    const int descript = lib.fieldIndex("DESCRIPT"), memo = lib.fieldIndex("MEMO_ORIG");
    if (const auto recno = findForm(lib, description)) {
      if (!force)
        throw CommandFailure(std::string(kFormFile) + ": a form '" + trailingTrimmed(description) +
                             "' exists (--force replaces its text)");
      lib.goTo(*recno);
      lib.replace(memo, Value::memo(text));
    } else {
      lib.append({{descript, Value::chr(description)}, {memo, Value::memo(text)}});
    }
    return kExitDone;
  }
  if (action == "rename") {
    expectOperands(args, 3, "forms rename OLD NEW");
    Table& lib = session.openFormLibrary(OpenMode::ReadWrite);
    const std::string newName = newDescription(operandFor(lib, 2), formEncoding(lib));
    const std::uint32_t recno = requireForm(lib, operandFor(lib, 1));
    if (const auto other = findForm(lib, newName); other && *other != recno)
      throw CommandFailure(std::string(kFormFile) + ": a form '" + trailingTrimmed(newName) + "' exists already");
    lib.goTo(recno);
    lib.replace(lib.fieldIndex("DESCRIPT"), Value::chr(newName));
    return kExitDone;
  }
  if (action == "delete") {
    expectOperands(args, 2, "forms delete DESCRIPTION");
    Table& lib = session.openFormLibrary(OpenMode::ReadWrite);
    lib.goTo(requireForm(lib, operandFor(lib, 1)));
    lib.setDeleted(true);
    return kExitDone;
  }
  if (action == "convert") {
    expectOperands(args, 1, "forms convert --to utf-8|cp437");
    const auto to = args.value(kToOption.name);
    if (!to) throw UsageError("give --to utf-8 or --to cp437");
    const std::optional<TextEncoding> want = textEncodingNamed(*to);
    if (!want) throw UsageError("unknown encoding '" + *to + "' (use cp437 or utf-8)");
    Table& lib = session.openFormLibrary(OpenMode::ReadWrite);
    convertLibrary(lib, *want);
    return kExitDone;
  }
  throw UsageError("unknown action '" + action + "' (list, show, export, import, rename, delete or convert)");
}

}  // namespace qd::batch
