// Merging the letters of a print run.
#include "printing/letters.h"

#include "platform/runtime/runtime.h"

namespace qd::printing {

// Merges the form with the current record, onto the end of a sink's buffer or into text_, and
// returns letter_, whose views point into that storage.
LetterSource::LetterSource(Runtime& rt, std::string form, int width, bool keepOriginals, TextEncoding formEncoding)
    : rt_(rt), fmt_(rt), form_(std::move(form)), width_(width), keepOriginals_(keepOriginals) {
  fmt_.setLetterEncoding(formEncoding);
}

const Letter& LetterSource::merge(std::string* into) {
  originals_.clear();
  const Table* t = rt_.areas.table();
  if (into && !keepOriginals_) {
    const std::size_t start = into->size();
    try {
      fmt_.merge(form_, width_, *into, nullptr);
    } catch (...) {
      into->resize(start);
      throw;
    }
    // The view is taken after the merge because growing the buffer can move its bytes; from 100 to
    // 160 bytes, it covers the last 60.
    letter_ = Letter{t ? t->recNo() : 0u, std::string_view(*into).substr(start), {}};
    return letter_;
  }
  text_.clear();
  fmt_.merge(form_, width_, text_, keepOriginals_ ? &originals_ : nullptr);
  letter_ = Letter{t ? t->recNo() : 0u, text_, originals_};
  return letter_;
}

}  // namespace qd::printing
