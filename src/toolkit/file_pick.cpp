// POPEX: a pick list of the ordinary files in the current directory that
// match a wildcard pattern.
#include <algorithm>

#include "platform/files/files.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/list_picker.h"
#include "platform/value/text.h"
#include "toolkit/pick_lists.h"
#include "toolkit/windows.h"

namespace qd {

std::string popex(Runtime& rt, std::string_view skeleton) {
  if (isBlank(skeleton)) return "";
  // Ordinary files only: hidden (dot) files stay out even when the pattern
  // itself starts with a dot.
  std::vector<std::string> names = directorySearch(skeleton);
  std::erase_if(names, [](const std::string& n) { return !n.empty() && n.front() == '.'; });
  const int m = static_cast<int>(names.size());
  if (m == 0) return "";

  ArrayData items;
  items.reserve(names.size());
  for (const std::string& name : names) items.push_back(Value::chr(name));

  const int h = (m + 1) / 2;  // m / 2 rounded, halves up
  const int top = std::max(2, 12 - h);
  const int bottom = std::min(22, 12 + h + 1);
  ScopedWindow window(rt, "skePICK", top, 30, bottom, 50);
  const int chosen = listPick(rt, top + 1, 31, bottom - 1, 49, items);
  std::string result = chosen >= 1 && chosen <= m ? names[static_cast<std::size_t>(chosen - 1)] : "";
  return result;
}

}  // namespace qd
