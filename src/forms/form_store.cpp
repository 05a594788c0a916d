// The form library's records: listing, reading and matching descriptions.
#include "forms/form_store.h"

#include "platform/core/code_pages.h"
#include "platform/core/text_encoding.h"
#include "platform/files/files.h"
#include "platform/runtime/runtime.h"
#include "platform/table/table_builder.h"
#include "platform/value/text.h"

namespace qd {

namespace {

// Reads the form library's records and converts and compares its text by the library's encoding.
// fieldText underlies the readers and gives an empty string for a missing or non-text field, so
// they do not fail on one. formEntries walks the table, and findForm compares its live entries
// under the encoding formEncoding reports. The readers take whatever record is current, so a
// caller must move to the wanted record first.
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
  // Taken after the refresh above, so that records added elsewhere are counted too.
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

namespace {

// UTF-8 as a code page, for its case of letters.
const CodePage& utf8Page() {
  // Loaded on the first call and kept, so comparing a long list of forms loads it once.
  static const CodePage page = *CodePage::load(kUtf8CodePage);
  return page;
}

}  // namespace

std::optional<std::string> storedDescription(std::string_view description, TextEncoding enc) {
  // The size is in bytes, as the field's is: 26 Cyrillic letters in UTF-8 take 52 bytes and are
  // refused.
  if (description.size() > static_cast<std::size_t>(kDescriptLen)) return std::nullopt;
  std::string d = enc == TextEncoding::Utf8 ? utf8Page().upperText(description) : upperText(description);
  d.resize(kDescriptLen, ' ');
  return d;
}

bool descriptionMatches(std::string_view stored, std::string_view description, TextEncoding enc) {
  if (enc == TextEncoding::Utf8)
    return utf8Page().upperText(trimBlanks(stored)) == utf8Page().upperText(trimBlanks(description));
  return equalIgnoringLetterCase(trimBlanks(stored), trimBlanks(description));
}

// formEntries has moved the table to its last record by the time this returns, so the caller must
// go to the returned number before reading the form.
std::optional<std::uint32_t> findForm(Table& lib, std::string_view description) {
  const TextEncoding enc = formEncoding(lib);
  for (const FormEntry& e : formEntries(lib)) {
    if (!e.deleted && descriptionMatches(e.description, description, enc)) return e.recno;
  }
  return std::nullopt;
}

void createFormLibraryIfMissing(Runtime& rt, bool utf8) {
  // An existing library is left alone, its encoding mark included, whatever utf8 says.
  if (fileExists(kFormFile)) return;
  // The mark first: a library is never there in UTF-8 without it.
  if (utf8) markFormEncoding(TextEncoding::Utf8);
  createTableFromSpec(rt.areas, kFormFile, kFormSpec);
}

TextEncoding formEncoding(const Table& lib) {
  // A code page other than UTF-8 counts as code page 437 here.
  return lib.textCodePage() == kUtf8CodePage ? TextEncoding::Utf8 : TextEncoding::Cp437;
}

void markFormEncoding(TextEncoding enc) {
  if (enc == TextEncoding::Utf8) {
    writeTextFile(kFormCodePageFile, "UTF-8\r\n");
  } else if (const auto found = findFile(kFormCodePageFile)) {
    deleteFile(*found);
  }
}

std::optional<std::string> textForLibrary(std::string_view text, bool isUtf8, TextEncoding lib) {
  if (lib == TextEncoding::Utf8) return isUtf8 ? std::string(text) : encodeText(TextEncoding::Utf8, text);
  if (!isUtf8) return std::string(text);
  std::string out;
  char32_t unheld = 0;
  // Only this direction can fail, since UTF-8 holds every character of code page 437; which
  // character was at fault is not passed on.
  if (!recodeText(text, *CodePage::load(kUtf8CodePage), CodePage::cp437(), out, unheld)) return std::nullopt;
  return out;
}

}  // namespace qd
