// One file per letter: the names made and checked first, then the letters.
#include "batch/letter_files.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <unordered_map>
#include <vector>

#include "batch/batch_errors.h"
#include "batch/batch_session.h"
#include "batch/output_name.h"
#include "batch/page_options.h"
#include "batch/progress_bar.h"
#include "batch/run_signals.h"
#include "platform/runtime/runtime.h"
#include "printing/letter_sink.h"
#include "printing/letters.h"
#include "printing/name_template.h"
#include "printing/output_format.h"
#include "printing/pdf_sink.h"

namespace qd::batch {
namespace {

// The record number is kept because the letters are merged in a second pass, after the selection
// has been walked to its end; `path` stays empty until the names have been found distinct.
struct PlannedFile {
  std::uint32_t recno;
  std::string name;  // as made from the template
  std::string path;  // as it is written (an existing file keeps its case)
};

// Folds only A to Z, so "Smith.PDF" and "smith.pdf" give one key, while bytes outside ASCII pass
// unchanged and names differing only in the case of an accented letter count as different.
std::string foldedCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

std::vector<PlannedFile> planFiles(Runtime& rt, Table& data, const std::function<bool()>& next,
                                   const LetterFiles& run) {
  std::optional<printing::NameTemplate> names;
  try {
    names.emplace(rt, run.nameTemplate);
  } catch (const printing::TemplateError& e) {
    throw UsageError("--each '" + std::string(run.nameTemplate) + "': " + e.what());
  }
  std::vector<PlannedFile> plan;
  std::unordered_map<std::string, std::size_t> byName;
  while (next()) {
    std::string name = names->nameFor();
    // The value stored is the index the new entry is about to take in `plan`: the third record
    // stores 2. On a clash nothing is inserted, and `it->second` leads back to the earlier record
    // for the message.
    const auto [it, added] = byName.try_emplace(foldedCase(name), plan.size());
    if (!added)
      throw CommandFailure("--each: records " + std::to_string(plan[it->second].recno) + " and " +
                           std::to_string(data.recNo()) + " would both be written to " + name +
                           "; put a field that tells them apart, or {RECNO()}, in the name");
    plan.push_back({data.recNo(), std::move(name), {}});
  }
  // A second loop, so a clash of names is reported before any path is checked, and a refused path
  // stops the run before the first letter is written.
  for (PlannedFile& f : plan) f.path = checkedOutputPath(rt, f.name, run.force);
  return plan;
}

void makeFolderFor(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw CommandFailure(folder.string() + ": cannot make the folder: " + ec.message());
}

// `warned` belongs to the caller and lasts the whole run: the first PDF settles the legibility
// question, and later ones are not checked again.
std::unique_ptr<printing::LetterSink> openFile(const PlannedFile& f, const LetterFiles& run, CommandIo& io,
                                               bool& warned) {
  makeFolderFor(f.path);
  try {
    if (printing::formatForName(f.path) == printing::LetterFormat::Pdf) {
      auto sink = printing::makePdfFileSink(f.path, run.page);
      if (!warned) {
        if (const std::string w = legibilityWarning(sink->layout(), run.width, run.page); !w.empty())
          io.err << io.who << w << '\n';
        warned = true;
      }
      return sink;
    }
    return printing::makeTextFileSink(f.path, run.encoding);
  } catch (const RuntimeError& e) {
    throw CommandFailure(describeError(e));
  }
}

}  // namespace

int writeLetterFiles(Runtime& rt, Table& data, const std::function<bool()>& next, const LetterFiles& run,
                     CommandIo& io) {
  const std::vector<PlannedFile> plan = planFiles(rt, data, next, run);
  // Comes after the planning, so a dry run fails on the same clashes and refused paths as a real
  // one.
  if (run.dryRun) {
    for (const PlannedFile& f : plan) io.out << f.path << '\n';
    io.out << plan.size() << (plan.size() == 1 ? " letter\n" : " letters\n");
    return kExitDone;
  }
  ProgressBar bar(io.err, run.progress, plan.size());
  printing::LetterSource letters(rt, std::string(run.form), run.width, true, run.formEncoding);
  bool warned = false;
  std::uint64_t done = 0;
  for (const PlannedFile& f : plan) {
    // Asked before a file is opened, so an interrupt leaves the finished letters in place and no
    // half-made one.
    if (io.signals.interrupted()) throw CommandFailure("interrupted");
    // `merge()` takes no record, so the table must stand on the planned one first.
    data.goTo(f.recno);
    const std::unique_ptr<printing::LetterSink> sink = openFile(f, run, io, warned);
    try {
      sink->put(letters.merge());
      sink->finish();
    } catch (...) {
      // A failure in merging, writing or finishing gives up this file only; files finished earlier
      // stay.
      sink->abandon();
      throw;
    }
    bar.update(++done);
  }
  io.signals.workDone();  // every file is in place
  return kExitDone;
}

}  // namespace qd::batch
