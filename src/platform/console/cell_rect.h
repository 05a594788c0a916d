// A rectangle of screen cells, corners included (rows 0-24, columns 0-79 on
// the screen; a rectangle may reach past its edges, where it is clipped).
#pragma once

namespace qd {

struct CellRect {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const CellRect&) const = default;
};

}  // namespace qd
