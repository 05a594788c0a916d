// The tag array's rules: filled slots first, newest first, each record
// number at most once, empty slots never matching.
#include "tagging/tag_browser.h"

namespace qd {

namespace {

bool holds(const Value& slot, double recno) { return slot.isNum() && slot.num() == recno; }

}  // namespace

bool isTagged(const ArrayData& tags, double recno) {
  for (const Value& slot : tags)
    if (holds(slot, recno)) return true;
  return false;
}

void insertTag(ArrayData& tags, double recno) {
  if (tags.empty()) return;
  for (std::size_t i = tags.size() - 1; i > 0; --i) tags[i] = tags[i - 1];
  tags[0] = Value::integer(static_cast<long long>(recno));
}

bool removeTag(ArrayData& tags, double recno) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (!holds(tags[i], recno)) continue;
    for (std::size_t j = i; j + 1 < tags.size(); ++j) tags[j] = tags[j + 1];
    tags.back() = Value();
    return true;
  }
  return false;
}

}  // namespace qd
