// Opening a table and creating new ones: from a field list, the empty
// structure-extended table (FIELD_NAME, FIELD_TYPE, FIELD_LEN, FIELD_DEC),
// and a table from the records of such a structure table.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

#include "platform/core/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/files/files.h"
#include "platform/table/dbf_header.h"
#include "platform/table/dbf_table.h"
#include "platform/table/memo_file.h"
#include "platform/table/work_areas.h"
#include "platform/value/text.h"

namespace qd {
namespace {

// Code-page byte of the tables we create: 0x01, code page 437 (DOS USA).
constexpr std::uint8_t kCodePage437 = 0x01;

[[noreturn]] void invalid(const std::string& file, const std::string& what) {
  throw DatabaseError("Invalid structure for " + file + ": " + what);
}

// Works on its own copy and returns it normalized: names and types in upper case, fixed widths
// filled in, offsets computed. Any offset the caller set is overwritten.
std::vector<FieldInfo> checkedFields(const std::string& file, std::vector<FieldInfo> fields) {
  if (fields.empty()) invalid(file, "no fields");
  std::set<std::string> names;
  // Byte 0 of a record is the delete flag, so the first field starts at 1.
  int offset = 1;
  for (auto& f : fields) {
    f.name = upperText(f.name);
    if (f.name.size() > 10) f.name.resize(10);
    if (f.name.empty() || f.name.find('\0') != std::string::npos) invalid(file, "a field has no name");
    // Names are compared after the cut to 10 characters, so DESCRIPTION1 and DESCRIPTION2 both
    // become DESCRIPTIO and the second is refused.
    if (!names.insert(f.name).second) invalid(file, "field " + f.name + " appears twice");
    f.type = upperChar(f.type);
    const std::string named = "field " + f.name;
    switch (f.type) {
      case 'C':
        if (f.len < 1 || f.len > 254) invalid(file, named + " has width " + std::to_string(f.len));
        f.dec = 0;
        break;
      case 'N':
        if (f.len < 1 || f.len > 19) invalid(file, named + " has width " + std::to_string(f.len));
        // Decimals need room for the point and one digit before it: width 5 takes up to 3
        // decimals, width 2 takes none.
        if (f.dec < 0 || (f.dec > 0 && f.dec > f.len - 2))
          invalid(file, named + " has " + std::to_string(f.dec) + " decimals in width " + std::to_string(f.len));
        break;
      case 'D':
        // Dates, logicals and memos have one width each, so whatever width the caller gave is
        // replaced, not refused.
        f.len = 8;
        f.dec = 0;
        break;
      case 'L':
        f.len = 1;
        f.dec = 0;
        break;
      case 'M':
        f.len = 10;
        f.dec = 0;
        break;
      default: invalid(file, named + " has the unknown type " + std::string(1, f.type));
    }
    // A C field of 50 followed by an M field get offsets 1 and 51, and offset ends at 61, the
    // record length with its flag byte.
    f.offset = offset;
    offset += f.len;
  }
  // The header stores the record length in 16 bits.
  if (offset > 0xFFFF) invalid(file, "records longer than 65535 bytes");
  return fields;
}

std::string tablePath(const std::string& path) { return extension(path).empty() ? path + ".DBF" : path; }

}  // namespace

std::unique_ptr<Table> Table::open(const std::string& path, OpenMode mode, std::optional<int> codePage) {
  // The file is opened under the path findFile returned, which may be spelled differently from the
  // one asked for. A miss is an empty optional, so ENOENT is supplied by hand.
  auto found = findFile(path);
  if (!found) throw OpenError("Open error", path, ENOENT);
  return std::make_unique<dbf::DbfTable>(*found, mode, codePage);
}

// The fields are checked before anything is written, so a refused structure leaves the disk
// untouched. An existing table of that name is replaced; a caller that must not do so tests first,
// as createTableFromSpec does.
void Table::create(const std::string& givenPath, const std::vector<FieldInfo>& given) {
  const std::string path = tablePath(givenPath);
  const std::vector<FieldInfo> fields = checkedFields(path, given);
  const bool memo = std::any_of(fields.begin(), fields.end(), [](const FieldInfo& f) { return f.type == 'M'; });
  if (memo) {
    // The memo file first: a table with memo fields never exists without it.
    const std::string_view ext = extension(path);
    // The memo file follows the case of the extension's first letter: t.dbf gets t.dbt, T.DBF gets
    // T.DBT.
    const bool lower = ext.size() > 1 && ext[1] >= 'a' && ext[1] <= 'z';
    const std::string dbt = withExtension(path, lower ? ".dbt" : ".DBT");
    writeFileAtomically(dbt, dbf::MemoFile::emptyFileBytes());
  }
  std::string bytes = dbf::buildHeader(fields, kCodePage437);
  bytes += dbf::kEndOfData;
  // Written whole beside its name and renamed into place: no half-made
  // table is ever seen under the real name.
  writeFileAtomically(path, bytes);
}

// createFromStructure looks these columns up by name, so the two must change together. Three
// digits are enough for the widths checkedFields accepts, at most 254.
void Table::createStructureExtended(const std::string& path) {
  create(path, {{"FIELD_NAME", 'C', 10, 0, 0},
                {"FIELD_TYPE", 'C', 1, 0, 0},
                {"FIELD_LEN", 'N', 3, 0, 0},
                {"FIELD_DEC", 'N', 3, 0, 0}});
}

// Each record of the structure table becomes one field, in record order. The inner block destroys
// the structure table object before the new table is written.
void Table::createFromStructure(const std::string& path, const std::string& structurePath) {
  std::vector<FieldInfo> fields;
  {
    auto st = open(tablePath(structurePath), OpenMode::ReadOnly);
    // FIELD_DEC may be absent, and each field then gets 0 decimals; the other three columns are
    // required.
    const int name = st->fieldIndex("FIELD_NAME"), type = st->fieldIndex("FIELD_TYPE"),
              len = st->fieldIndex("FIELD_LEN"), dec = st->fieldIndex("FIELD_DEC");
    if (name < 0 || type < 0 || len < 0) throw DatabaseError("Not a structure table: " + st->path());
    for (st->goTop(); !st->eof(); st->skip()) {
      FieldInfo f;
      f.name = st->value(name).str();
      // Character values can carry the blanks that pad the column, and these would otherwise
      // become part of the name. An all-blank name ends up empty and is refused by checkedFields.
      f.name.resize(rtrimView(f.name).size());
      const std::string t = st->value(type).str();
      // An empty type becomes a blank, which checkedFields rejects as an unknown type.
      f.type = t.empty() ? ' ' : t[0];
      f.len = static_cast<int>(st->value(len).num());
      f.dec = dec >= 0 ? static_cast<int>(st->value(dec).num()) : 0;
      fields.push_back(std::move(f));
    }
  }
  // An empty structure table is refused here too, since create accepts no empty field list.
  create(path, fields);
}

}  // namespace qd
