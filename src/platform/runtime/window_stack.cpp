// The stack of open windows (see window_stack.h).
#include "platform/runtime/window_stack.h"

#include <algorithm>

#include "platform/value/text.h"

namespace qd {

namespace {

// A shorter name is compared whole, so "show" does not match "show_quer".
constexpr std::size_t kNameLength = 7;

}  // namespace

bool WindowStack::sameName(std::string_view a, std::string_view b) noexcept {
  return equalIgnoringCase(a.substr(0, std::min(a.size(), kNameLength)), b.substr(0, std::min(b.size(), kNameLength)));
}

void WindowStack::open(Window w) {
  for (Window& open : windows_) {
    if (sameName(open.name, w.name)) {
      // Replacing in place keeps one entry per name, so find() and close() have at most one match.
      open = std::move(w);
      return;
    }
  }
  windows_.push_back(std::move(w));
}

const WindowStack::Window* WindowStack::find(std::string_view name) const noexcept {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    // This points into the vector, so a later open() or close() can leave it dangling.
    if (sameName(it->name, name)) return &*it;
  }
  return nullptr;
}

std::optional<WindowStack::Window> WindowStack::close(std::string_view name) {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (sameName(it->name, name)) {
      Window w = std::move(*it);
      // base() lies one past the element a reverse iterator names: for the top of three windows
      // it.base() is end(), and next(it).base() is index 2.
      windows_.erase(std::next(it).base());
      return w;
    }
  }
  return std::nullopt;
}

}  // namespace qd
