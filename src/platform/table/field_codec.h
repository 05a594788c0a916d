// The bytes of one field and the Value they stand for. A record is shown in
// dBASE III text, whatever program stored it: C blank-padded, N right-aligned
// ASCII (asterisks: a value that overflowed its width when it was written),
// D YYYYMMDD (blanks: empty date), L T/t/Y/y true, M a 10-digit right-aligned
// memo block number (blanks: no memo). showRecords turns a stored record of
// another layout (binary numbers, dates and memo pointers, null flags, text
// in another code page) into that text once, as it is read, so everything
// that reads a field's bytes reads dBASE III text. Memo texts themselves
// live in the memo file (memo_file.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/code_pages.h"
#include "platform/table/dbf_header.h"
#include "platform/table/work_areas.h"
#include "platform/value/dates.h"
#include "platform/value/field_number.h"
#include "platform/value/numbers.h"
#include "platform/value/value.h"

namespace qd::dbf {

// What the shown bytes of an N, D and L field mean: the one definition,
// which decodeField, the evaluator's field reads and the count's loops over
// record bytes all use. N: the number its digits give (blank or unreadable
// 0, asterisks NaN); D: the day number (blank or invalid: the empty date 0);
// L: true for T, t, Y or y in its first byte.
inline double decodeNumber(std::string_view raw) noexcept { return parseFieldNumber(raw); }
inline std::int32_t decodeDate(std::string_view raw) noexcept { return dateFromDtos(raw); }
inline bool isTrueByte(char c) noexcept { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }
inline bool decodeLogical(std::string_view raw) noexcept { return !raw.empty() && isTrueByte(raw[0]); }

// The Value of a C, N, D or L field (not M): N with the field's width and
// decimals (blank is 0), D a day number (blank or invalid: the empty date).
Value decodeField(const FieldInfo& f, std::string_view raw);
// Block number of a memo pointer, 0 when it holds none (blanks or NULs);
// nullopt when the bytes are not a pointer at all.
std::optional<std::uint32_t> parseMemoPointer(std::string_view raw) noexcept;
// Ten bytes: the block number right-aligned, or blanks for 0.
void formatMemoPointer(std::uint32_t block, char* out10) noexcept;

// The shown records of h (`count` of h.shownRecordLen bytes at `shown`) from
// stored ones (h.recordLen bytes each): each field in dBASE III text, a null
// one blank, text converted into code page 437 when `cp` is given (fields
// flagged binary keep their bytes). Reads only h and cp: threads may show
// records of one table at once.
void showRecords(const DbfHeader& h, const CodePage* cp, const char* stored, std::uint32_t count, char* shown) noexcept;

// For a table stored as shown (h.storedAsShown) in another code page: its
// records' texts converted in place into code page 437.
void convertTexts(const DbfHeader& h, const CodePage& cp, char* records, std::uint32_t count) noexcept;

// True when field `field` of a stored record is null (its bit of _NullFlags).
bool fieldIsNull(const DbfHeader& h, int field, const char* stored) noexcept;

// The stored text of field `field` of a stored record (C, V and Q fields,
// a varying one cut to its length; blanks for null), for output that wants
// the characters of the table's own code page.
std::string_view storedText(const DbfHeader& h, int field, const char* stored) noexcept;

// Writes v into the field's f.len bytes at out (not M). An undefined v gives
// a blank field; a number too wide for the field gives asterisks. False when
// v's kind does not fit the field's type.
bool encodeField(const FieldInfo& f, const Value& v, char* out);

}  // namespace qd::dbf
