// Resolving a data table name, and refusing the program's own table names.
#include "forms/data_table_name.h"

#include "platform/files/files.h"
#include "platform/value/text.h"

namespace qd {

namespace {

struct OwnTable {
  std::string_view alias;
  std::string_view refusal;
};
constexpr OwnTable kOwnTables[] = {
    {"FORM", " FORM is the name of QUILLDOC's form library: choose another data table."},
    {"QUERIES", " QUERIES is the name of QUILLDOC's query store: choose another data table."},
    {"M_A_K_DB", " M_A_K_DB is the name of QUILLDOC's work table: choose another data table."},
};

}  // namespace

std::optional<std::string> resolveDataTable(std::string_view name) {
  // The exact name first, then the name with the extension added.
  if (fileExists(name)) return std::string(name);
  const std::string withDbf = std::string(name) + ".dbf";
  if (fileExists(withDbf)) return withDbf;
  return std::nullopt;
}

std::string_view ownTableRefusal(std::string_view path) {
  const std::string alias = upperText(baseName(path));
  for (const OwnTable& t : kOwnTables) {
    if (alias == t.alias) return t.refusal;
  }
  return {};
}

std::vector<std::string> dataTablesHere() {
  std::vector<std::string> names;
  for (std::string& name : directorySearch("*.dbf"))
    if (ownTableRefusal(name).empty()) names.push_back(std::move(name));
  return names;
}

}  // namespace qd
