// quilldoc forms: the form library FORM.DBF from the shell. Listing and
// showing read it; import, rename and delete change one record each, with
// the table layer's locked writes (the lock the screen's appends take), so
// a library other copies have open stays whole. Nothing is packed: record
// numbers, which the screen's Select form list goes by, stay as they are.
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
#include "platform/core/text_encoding.h"
#include "forms/form_store.h"
#include "forms/imported_text.h"
#include "platform/files/files.h"
#include "platform/value/text.h"

namespace qd::batch {

namespace {

std::string trailingTrimmed(std::string_view s) { return std::string(rtrimView(s)); }

// A description for a form being stored: not blank, at most 50 characters.
std::string newDescription(std::string_view given) {
  if (isBlank(given)) throw UsageError("a form needs a description");
  const std::optional<std::string> stored = storedDescription(given);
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
std::string readImport(const std::string& name, const ParsedArgs& args, CommandIo& io) {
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
  ImportedText imported = importedFormText(textIn(args, bytes));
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
  const TextEncoding enc = encodingOption(args);
  const bool force = args.has(kForceOption.name);
  auto operand = [&](std::size_t i) { return textIn(args, args.operands[i]); };
  BatchSession session;

  if (action == "list") {
    expectOperands(args, 1, "forms list");
    Table& lib = session.openFormLibrary(OpenMode::ReadOnly);
    for (const FormEntry& e : formEntries(lib)) {
      if (e.deleted) continue;
      const std::string d = trailingTrimmed(e.description);
      io.out << (io.outIsTerminal ? terminalText(d, io.charset) : encodeText(enc, d)) << '\n';
    }
    return kExitDone;
  }
  if (action == "show" || action == "export") {
    const bool show = action == "show";
    expectOperands(args, show ? 2 : 3, show ? "forms show DESCRIPTION" : "forms export DESCRIPTION FILE");
    Table& lib = session.openFormLibrary(OpenMode::ReadOnly);
    lib.goTo(requireForm(lib, operand(1)));
    // Shown on a terminal, safe and in its character set; otherwise (a pipe,
    // a file, export) byte for byte in the encoding asked for.
    const std::string text = show && io.outIsTerminal ? terminalText(formTextOf(lib), io.charset)
                                                      : encodeText(enc, formTextOf(lib));
    io.out.flush();
    TextOutput output(show ? "-" : args.operands[2], force, session.rt());
    output.write(text);
    output.commit();
    return kExitDone;
  }
  if (action == "import") {
    expectOperands(args, 3, "forms import DESCRIPTION FILE");
    const std::string description = newDescription(operand(1));
    const std::string text = readImport(args.operands[2], args, io);
    Table& lib = session.openFormLibrary(OpenMode::ReadWrite, /*create=*/true);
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
    const std::string newName = newDescription(operand(2));
    Table& lib = session.openFormLibrary(OpenMode::ReadWrite);
    const std::uint32_t recno = requireForm(lib, operand(1));
    if (const auto other = findForm(lib, newName); other && *other != recno)
      throw CommandFailure(std::string(kFormFile) + ": a form '" + trailingTrimmed(newName) + "' exists already");
    lib.goTo(recno);
    lib.replace(lib.fieldIndex("DESCRIPT"), Value::chr(newName));
    return kExitDone;
  }
  if (action == "delete") {
    expectOperands(args, 2, "forms delete DESCRIPTION");
    Table& lib = session.openFormLibrary(OpenMode::ReadWrite);
    lib.goTo(requireForm(lib, operand(1)));
    lib.setDeleted(true);
    return kExitDone;
  }
  throw UsageError("unknown action '" + action + "' (list, show, export, import, rename or delete)");
}

}  // namespace qd::batch
