// The letters of a print run: the form merged with the current record by one
// formatter for the whole run (placeholders compiled once), into one buffer
// kept from letter to letter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "merge/letter_formatter.h"
#include "platform/core/text_encoding.h"

namespace qd::printing {

// One merged letter, valid until the next merge.
struct Letter {
  std::uint32_t recno = 0;
  // CP437: for every line, CR LF and then the line (so it begins with a line
  // end and does not end with one).
  std::string_view text;
  // The original characters of field values from a table in another code
  // page, for output that can carry them (UTF-8 files, PDF).
  std::span<const OriginalText> originals;
};

class LetterSource {
 public:
  // `keepOriginals`: note the original characters of field values (costs a
  // little per letter; only output in UTF-8 or PDF uses them).
  // `formEncoding`: the encoding of the form library the form comes from.
  LetterSource(Runtime& rt, std::string form, int width, bool keepOriginals,
               TextEncoding formEncoding = TextEncoding::Cp437);

  // The letter for the current record of the current table. With `into`
  // (a sink's own output buffer, see LetterSink::mergeTarget) the letter is
  // merged onto the end of it, so it is not copied again; a merge that
  // fails leaves `into` as it was.
  const Letter& merge(std::string* into = nullptr);
  int width() const noexcept { return width_; }

 private:
  Runtime& rt_;
  LetterFormatter fmt_;
  std::string form_;
  int width_;
  bool keepOriginals_;
  std::string text_;
  std::vector<OriginalText> originals_;
  Letter letter_;
};

}  // namespace qd::printing
