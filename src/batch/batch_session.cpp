// The batch commands' runtime: a terminal that is never drawn, the tables
// opened the way the screens open them, and platform errors as messages.
#include "batch/batch_session.h"

#include <cstring>
#include <string>
#include <vector>

#include "batch/batch_errors.h"
#include "forms/data_table_name.h"
#include "forms/form_store.h"
#include "platform/console/terminal.h"
#include "platform/files/files.h"
#include "platform/value/text.h"
#include "query/query_functions.h"
#include "query/saved_queries.h"

namespace qd::batch {

namespace {

// The console of a batch command: nothing is shown and no key ever comes.
class SilentTerminal final : public Terminal {
 public:
  void present(const ScreenBuffer&, int, int, bool) override {}
  // Returns at once whatever the argument, so a batch run cannot hang waiting for a keyboard.
  std::optional<int> readKey(int) override { return std::nullopt; }
  bool hasColors() const override { return false; }
};

}  // namespace

// The terminal has to exist before the runtime, which is built on a reference to it. The members
// are declared in that order too, so on destruction the runtime goes first and never outlives its
// terminal.
BatchSession::BatchSession(const std::optional<std::string>& printer) : term_(std::make_unique<SilentTerminal>()) {
  rt_ = printer ? std::make_unique<Runtime>(*term_, *printer) : std::make_unique<Runtime>(*term_);
  // As the interactive start-up: the line output reaches no screen, and two
  // digit years in query texts are read as 1950-2049.
  rt_->settings.set(Setting::Console, false);
  // The epoch is the first year of the hundred-year window: 50 is read as 1950 and 49 as 2049.
  rt_->expr.epoch = 1950;
  registerQueryFunctions(*rt_);
}

BatchSession::~BatchSession() = default;

// Finds the file, refuses names that ownTableRefusal objects to, and only then takes a work area,
// so those two failures leave the work areas untouched.
Table& BatchSession::openDataTable(std::string_view name, std::optional<int> codePage) {
  const std::optional<std::string> path = resolveDataTable(name);
  if (!path) {
    // The tables there are instead, ten at most: a misspelt name is seen at once.
    std::string why = std::string(name) + ": no such table (nor " + std::string(name) + ".dbf)";
    const std::vector<std::string> tables = dataTablesHere();
    if (tables.empty()) why += "; there is no table (*.dbf) here";
    // With 12 tables, ten are named and " and 2 more" follows.
    for (std::size_t i = 0; i < tables.size() && i < 10; ++i) why += (i == 0 ? "; tables here: " : ", ") + tables[i];
    if (tables.size() > 10) why += " and " + std::to_string(tables.size() - 10) + " more";
    throw CommandFailure(why);
  }
  if (const std::string_view refusal = ownTableRefusal(*path); !refusal.empty())
    throw CommandFailure(std::string(trimBlanks(refusal)));
  Runtime& rt = *rt_;
  const int area = rt.areas.firstFree();
  rt.areas.select(area);
  rt.areas.use(*path, {}, OpenMode::ReadOnly, codePage);
  // Set only after use() has returned. If opening throws, dataArea_ keeps its 0, which means "no
  // data table" to dataAlias and openFormLibrary.
  dataArea_ = area;
  rt.useTextCodePageOf(*rt.areas.table());
  return *rt.areas.table();
}

std::string BatchSession::dataAlias() const { return dataArea_ ? rt_->areas.alias(dataArea_) : std::string(); }

// Open the data table first when a command needs both: a library created here depends on that
// table's code page, and only an open data table is selected again at the end.
Table& BatchSession::openFormLibrary(OpenMode mode, bool create) {
  Runtime& rt = *rt_;
  const int area = rt.areas.firstFree();
  rt.areas.select(area);
  if (!fileExists(kFormFile)) {
    if (!create) throw CommandFailure(std::string(kFormFile) + ": there is no form library in this directory");
    createFormLibraryIfMissing(rt, dataArea_ && !rt.expr.textCodePage().isCp437());
  }
  // Selected once more because use() opens in the selected area, whichever one creating the
  // library left behind.
  rt.areas.select(area);
  rt.areas.use(std::string(kFormFile), std::string(kFormAlias), mode);
  // Fetched while the library's area is selected, since table() answers for the current area; the
  // reference is what the caller works with after the data table is selected again.
  Table& lib = *rt.areas.table();
  if (!isFormLibrary(lib)) {
    rt.areas.close(area);
    throw CommandFailure(std::string(kFormFile) + ": not a QUILLDOC form library (no fields DESCRIPT, MEMO_ORIG)");
  }
  if (dataArea_) rt.areas.select(dataArea_);
  return lib;
}

// Has no option to create the file: a missing store is a failure. Unlike openFormLibrary it does
// not go back to the data table, so a caller that needs that one must select it.
Table& BatchSession::openQueryStore(OpenMode mode) {
  Runtime& rt = *rt_;
  if (!queryStoreExists())
    throw CommandFailure(std::string(kQueryStoreFile) + ": there are no saved queries in this directory");
  const int area = rt.areas.firstFree();
  rt.areas.select(area);
  rt.areas.use(kQueryStoreFile, kQueryStoreAlias, mode);
  Table& store = *rt.areas.table();
  if (!isQueryStore(store)) {
    rt.areas.close(area);
    throw CommandFailure(std::string(kQueryStoreFile) +
                         ": not a file of saved queries (it lacks the character fields DBF, DES and FQUERY)");
  }
  return store;
}

std::string describeError(const RuntimeError& e) {
  switch (e.errorClass()) {
    case ErrorClass::Open: {
      const auto& open = static_cast<const OpenError&>(e);
      // An osError of 0 means the system gave no reason; strerror would then add a misleading
      // "Success" to the message.
      if (open.osError() == 0) return e.detail() + ": " + e.description();
      return e.detail() + ": " + e.description() + ": " + std::strerror(open.osError());
    }
    case ErrorClass::Printer: return "the printer is not ready";
    default: return e.rest();
  }
}

}  // namespace qd::batch
