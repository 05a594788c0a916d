// BIGELEM and ALENGTH: the longest text of an array and the count of its
// leading assigned elements.
#include <algorithm>

#include "toolkit/pick_lists.h"

namespace qd {

int bigelem(const ArrayData& items) {
  std::size_t longest = 0;
  for (const Value& v : items) {
    if (v.isText()) longest = std::max(longest, v.str().size());
  }
  return static_cast<int>(longest);
}

int bigelem(const Value& array) { return array.isArray() && array.arr() ? bigelem(*array.arr()) : 0; }

int alength(const ArrayData& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].isUndef()) return static_cast<int>(i);
  }
  return static_cast<int>(items.size());
}

int alength(const Value& array) { return array.isArray() && array.arr() ? alength(*array.arr()) : 0; }

}  // namespace qd
