// A new, empty dBASE III table from a field-spec string, built through the
// structure table M_A_K_DB.DBF; the n-th token of a delimited text.
#include "platform/table/table_builder.h"

#include <unistd.h>

#include <cctype>

#include "platform/files/directory_lock.h"
#include "platform/files/files.h"
#include "platform/files/leftovers.h"
#include "platform/table/work_areas.h"
#include "platform/value/text.h"

namespace qd {

namespace {

constexpr std::string_view kStructureTable = "M_A_K_DB.DBF";
constexpr std::string_view kFieldTypes = "CNDLM";

// VAL(): leading blanks, an optional sign, digits; anything else gives 0.
int numericValue(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  long n = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && n < 100000) n = n * 10 + (s[i++] - '0');
  return static_cast<int>(neg ? -n : n);
}

bool tableExists(std::string_view name) { return fileExists(name) || fileExists(std::string(name) + ".dbf"); }

// CREATE FROM gives a name without an extension the table extension.
std::string tablePath(std::string_view name) {
  return extension(name).empty() ? std::string(name) + ".DBF" : std::string(name);
}

// One NAME,TYPE,LEN,DEC entry of the field list, or false when the entry is to be skipped.
bool parseEntry(std::string_view entry, FieldInfo& f) {
  f.name = upperText(takeout(entry, ",", 1)).substr(0, 10);
  const std::string type = upperText(takeout(entry, ",", 2));
  const int len = numericValue(takeout(entry, ",", 3));
  const int dec = numericValue(takeout(entry, ",", 4));
  if (f.name.empty() || type.empty() || kFieldTypes.find(type) == std::string_view::npos) return false;
  f.type = type[0];
  switch (f.type) {
    case 'C':
      f.len = len;
      f.dec = 0;
      break;
    case 'N':
      f.len = len;
      f.dec = dec;
      break;
    case 'D':
      f.len = 8;
      f.dec = 0;
      break;
    case 'L':
      f.len = 1;
      f.dec = 0;
      break;
    default:
      f.len = 10;
      f.dec = 0;
      break;  // M
  }
  // A character or numeric field needs at least one place; such an entry
  // is skipped like any other invalid one.
  return f.len >= 1;
}

}  // namespace

bool createTableFromSpec(WorkAreas& areas, std::string_view name, std::string_view spec) {
  if (name.empty() || areas.table() != nullptr) return false;
  // Another copy of the program in this directory may be building the same
  // table (and uses the same structure table): one at a time, and the
  // existence test under the lock.
  const DirectoryLock oneBuilderAtATime;
  if (tableExists(name)) return false;

  areas.close();
  const std::string structurePath(kStructureTable);
  Table::createStructureExtended(structurePath);
  bool created = false;
  try {
    areas.use(structurePath, "M_A_K_DB", OpenMode::ReadWrite);
    Table* structure = areas.table();
    for (int k = 1;; ++k) {
      const std::string entry = takeout(spec, ":", k);
      if (entry.empty()) break;
      FieldInfo f;
      if (!parseEntry(entry, f)) continue;
      structure->append({{0, Value::chr(f.name)},
                         {1, Value::chr(std::string(1, f.type))},
                         {2, Value::num(f.len, 3, 0)},
                         {3, Value::num(f.dec, 3, 0)}});
    }
    const bool anyField = structure->recCount() > 0;
    areas.close();
    if (anyField) {
      Table::createFromStructure(tablePath(name), structurePath);
      created = tableExists(name);
    }
  } catch (...) {
    // The platform's error handling reports the failure; the work area is
    // left free and the structure table is not left behind either way.
    areas.close();
    deleteFile(kStructureTable);
    throw;
  }
  deleteFile(kStructureTable);
  return created;
}

void removeBuilderLeftovers() {
  const DirectoryLock noBuilderAtWork;
  removeLeftTemporariesUnderLock(".");
  if (const auto structure = findFile(kStructureTable)) ::unlink(structure->c_str());
}

std::string takeout(std::string_view text, std::string_view delimiters, int which) {
  if (which < 1) return "";
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  if (delimiters.empty()) return which == 1 ? std::string(text) : std::string();
  const char delim = delimiters[0];
  std::size_t start = 0;
  for (int k = 1; k < which; ++k) {
    const std::size_t d = text.find(delim, start);
    if (d == std::string_view::npos) return "";
    start = d + 1;
  }
  const std::size_t end = text.find(delim, start);
  return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace qd
