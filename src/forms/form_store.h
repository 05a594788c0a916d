// The form library as a store, without a screen: the table FORM.DBF /
// FORM.DBT (a description and a memo text per form), the list of its forms
// in record order, and finding a form by its description. The main menu's
// Select form list and the batch commands both read the library through
// these, so the two always see the same forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/text_encoding.h"

namespace qd {

class Runtime;
class Table;

inline constexpr std::string_view kFormFile = "FORM.DBF";
inline constexpr std::string_view kFormAlias = "FORM";
inline constexpr std::string_view kFormSpec = "DESCRIPT,C,50:MEMO_ORIG,M:";
inline constexpr int kDescriptLen = 50;  // DESCRIPT

// Whether the table has the library's two fields (DESCRIPT character,
// MEMO_ORIG memo); a FORM.DBF of another program has not.
bool isFormLibrary(const Table& t);

// One record of the library.
struct FormEntry {
  std::uint32_t recno = 0;
  std::string description;  // DESCRIPT as stored, blank-padded
  bool deleted = false;
};

// Every record of the library in record order, deleted ones included (the
// entry number is the record number). Leaves the library on its last record.
std::vector<FormEntry> formEntries(Table& lib);

// DESCRIPT (padded to its 50 characters) and MEMO_ORIG of the current record.
std::string formDescriptionOf(const Table& lib);
std::string formTextOf(const Table& lib);

// The description as the library stores it: letters a-z in capitals (the
// entry's "@!" picture), padded with blanks to 50. Nothing when it is
// longer than 50 characters. In a UTF-8 library (`enc`) every letter that
// has a capital of as many bytes takes it (Cyrillic, Greek, accented).
std::optional<std::string> storedDescription(std::string_view description, TextEncoding enc = TextEncoding::Cp437);

// Whether a stored description names the form `description`: both with
// surrounding blanks removed, letters (accented ones too) compared without
// regard to case; in a UTF-8 library (`enc`) as characters.
bool descriptionMatches(std::string_view stored, std::string_view description, TextEncoding enc = TextEncoding::Cp437);

// The record number of the first form, in record order and not deleted,
// whose description matches; nothing when there is none.
std::optional<std::uint32_t> findForm(Table& lib, std::string_view description);

// Creates FORM.DBF (and FORM.DBT) in the current directory when it is
// missing, with the table builder; needs a free current work area and
// leaves it free. Throws the platform's RuntimeError when it cannot.
// `utf8`: the new library keeps its letters in UTF-8 (see formEncoding).
void createFormLibraryIfMissing(Runtime& rt, bool utf8 = false);

// The sidecar that marks a library whose letters and descriptions are
// UTF-8, with the placeholder marks « » ▌ as those characters: FORM.CPG
// holding "UTF-8", as GDAL, QGIS and other dBASE readers read it. Without
// it a library is code page 437, read and written as it always was.
inline constexpr std::string_view kFormCodePageFile = "FORM.CPG";
TextEncoding formEncoding(const Table& lib);
// Writes FORM.CPG (UTF-8) or removes it (code page 437) in the current directory.
void markFormEncoding(TextEncoding enc);
// A text for a library of that encoding, from code page 437 or UTF-8 text:
// nothing when code page 437 cannot hold one of its characters.
std::optional<std::string> textForLibrary(std::string_view utf8OrCp437, bool isUtf8, TextEncoding lib);

}  // namespace qd
