// The bytes of one dBASE III field and the Value they stand for, both ways:
// C blank-padded, N right-aligned ASCII, D YYYYMMDD (blanks: empty date),
// L T/t/Y/y true, M a 10-digit right-aligned memo block number (blanks: no
// memo). Memo texts themselves live in the .DBT (memo_file.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/table/work_areas.h"
#include "platform/value/value.h"

namespace qd::dbf {

// The Value of a C, N, D or L field (not M): N with the field's width and
// decimals (blank is 0), D a day number (blank or invalid: the empty date).
Value decodeField(const FieldInfo& f, std::string_view raw);
// Block number of a memo pointer, 0 when it holds none (blanks or NULs);
// nullopt when the bytes are not a pointer at all.
std::optional<std::uint32_t> parseMemoPointer(std::string_view raw) noexcept;
// Ten bytes: the block number right-aligned, or blanks for 0.
void formatMemoPointer(std::uint32_t block, char* out10) noexcept;

// Writes v into the field's f.len bytes at out (not M). An undefined v gives
// a blank field; a number too wide for the field gives asterisks. False when
// v's kind does not fit the field's type.
bool encodeField(const FieldInfo& f, const Value& v, char* out);

}  // namespace qd::dbf
