// The runtime of one batch command: the same platform objects the screens
// use (work areas, variables, expression engine, printer), on a terminal
// that is never drawn and gives no keys, set up as the interactive start-up
// sets them (two-digit years from 1950, QLIKE registered). Opening the data
// table, the form library and the query store, with every failure turned
// into a CommandFailure that names the file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/runtime.h"

namespace qd::batch {

class BatchSession {
 public:
  // `printer`: the destination to print to; nothing for QUILLDOC_PRINTER or
  // the CUPS default.
  explicit BatchSession(const std::optional<std::string>& printer = std::nullopt);
  ~BatchSession();
  BatchSession(const BatchSession&) = delete;
  BatchSession& operator=(const BatchSession&) = delete;

  Runtime& rt() noexcept { return *rt_; }

  // The data table, read-only, in the first work area, found as the
  // interactive start-up finds it (exact name, or with ".dbf"). The table
  // stays selected.
  // `codePage`: the code page of its text as --codepage names it.
  Table& openDataTable(std::string_view name, std::optional<int> codePage = std::nullopt);
  // FORM.DBF of the current directory in the next free work area (created
  // first when `create` and it is missing). The data table, if open, is
  // selected again afterwards.
  Table& openFormLibrary(OpenMode mode, bool create = false);
  // QUERIES.DBF of the current directory, under the alias QUERIES, in the
  // next free work area, which is left selected.
  Table& openQueryStore(OpenMode mode);
  // The alias of the data table (its base name in capitals).
  std::string dataAlias() const;

 private:
  std::unique_ptr<Terminal> term_;
  std::unique_ptr<Runtime> rt_;
  int dataArea_ = 0;
};

// A platform error as one line for stderr: what failed and on which file.
std::string describeError(const RuntimeError& e);

}  // namespace qd::batch
