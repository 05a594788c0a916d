// Value: the small out-of-line members of the xBase value type.
#include "platform/value/value.h"

namespace qd {

// Maps the kind to its type letter and reaches array elements by 1-based index.
char Value::typeLetter() const noexcept {
  switch (kind_) {
    case Kind::Char: return 'C';
    case Kind::Num: return 'N';
    case Kind::Date: return 'D';
    case Kind::Logic: return 'L';
    case Kind::Memo: return 'M';
    case Kind::Array: return 'A';
    case Kind::Undef: break;
  }
  return 'U';
}

Value* Value::at(std::size_t i1) noexcept {
  if (kind_ != Kind::Array || !arr_ || i1 == 0 || i1 > arr_->size()) return nullptr;
  // The pointer leads into the shared vector: writes show in every Value holding the same array,
  // and resizing it may leave the pointer dangling.
  return &(*arr_)[i1 - 1];
}

const Value* Value::at(std::size_t i1) const noexcept {
  if (kind_ != Kind::Array || !arr_ || i1 == 0 || i1 > arr_->size()) return nullptr;
  return &(*arr_)[i1 - 1];
}

}  // namespace qd
