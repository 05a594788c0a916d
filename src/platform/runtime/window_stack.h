// The windows open on the screen, the latest last: for each, the cells it
// covers with what lay beneath them, and the colour setting in force before
// it, so that closing it puts both back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/cell_rect.h"

namespace qd {

class WindowStack {
 public:
  struct Window {
    std::string name;          // as opened
    CellRect box;              // the window's frame
    CellRect covered;          // the cells saved: the box and its shadow strip
    std::string beneath;       // those cells as ScreenBuffer::save gives them
    std::string colourBefore;  // the colour setting when it opened
  };

  // Windows are one when the first 7 characters of their names are, in
  // either case ("show_quer" and "SHOW_QUEXX").
  static bool sameName(std::string_view a, std::string_view b) noexcept;

  // Puts a window on top; a window already open under that name is replaced
  // where it stands, and what it saved is lost (the screen then holds it).
  void open(Window w);
  // The open window of that name, or nothing.
  const Window* find(std::string_view name) const noexcept;
  // Takes the window of that name off the stack; nothing when none is open.
  std::optional<Window> close(std::string_view name);
  std::size_t size() const noexcept { return windows_.size(); }

 private:
  std::vector<Window> windows_;
};

}  // namespace qd
