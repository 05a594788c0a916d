// The form library's records: listing, reading and matching descriptions.
#include "forms/form_store.h"

#include "platform/files/files.h"
#include "platform/runtime/runtime.h"
#include "platform/table/table_builder.h"
#include "platform/value/text.h"

namespace qd {

namespace {

std::string fieldText(const Table& t, std::string_view name) {
  const int i = t.fieldIndex(name);
  if (i < 0) return {};
  const Value v = t.value(i);
  return v.isText() ? v.str() : std::string();
}

}  // namespace

bool isFormLibrary(const Table& t) {
  const int descript = t.fieldIndex("DESCRIPT"), memo = t.fieldIndex("MEMO_ORIG");
  return descript >= 0 && memo >= 0 && t.fields()[static_cast<std::size_t>(descript)].type == 'C' &&
         t.fields()[static_cast<std::size_t>(memo)].type == 'M';
}

std::vector<FormEntry> formEntries(Table& lib) {
  // Read afresh: another copy of the program, or a batch command, may have
  // added, renamed or deleted forms since the library was last read here.
  lib.goTop();
  lib.skip(0);
  std::vector<FormEntry> entries;
  const std::uint32_t count = lib.recCount();
  entries.reserve(count);
  for (std::uint32_t r = 1; r <= count; ++r) {
    lib.goTo(r);
    entries.push_back({r, fieldText(lib, "DESCRIPT"), lib.deleted()});
  }
  return entries;
}

std::string formDescriptionOf(const Table& lib) {
  std::string d = fieldText(lib, "DESCRIPT");
  d.resize(kDescriptLen, ' ');
  return d;
}

std::string formTextOf(const Table& lib) { return fieldText(lib, "MEMO_ORIG"); }

std::optional<std::string> storedDescription(std::string_view description) {
  if (description.size() > static_cast<std::size_t>(kDescriptLen)) return std::nullopt;
  std::string d = upperText(description);
  d.resize(kDescriptLen, ' ');
  return d;
}

bool descriptionMatches(std::string_view stored, std::string_view description) {
  return equalIgnoringLetterCase(trimBlanks(stored), trimBlanks(description));
}

std::optional<std::uint32_t> findForm(Table& lib, std::string_view description) {
  for (const FormEntry& e : formEntries(lib)) {
    if (!e.deleted && descriptionMatches(e.description, description)) return e.recno;
  }
  return std::nullopt;
}

void createFormLibraryIfMissing(Runtime& rt) {
  if (!fileExists(kFormFile)) createTableFromSpec(rt.areas, kFormFile, kFormSpec);
}

}  // namespace qd
