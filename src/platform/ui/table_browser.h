// Table browser (DBEDIT): the current table from the current record, columns
// given as expression texts with headings, a key handler.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qd {

class Runtime;

// Key handler: (mode, column 1-based). Modes: 0 idle, 1 tried to move past
// the top, 2 past the bottom, 3 no records, 4 a key the browser does not
// handle itself (read it with LASTKEY). Answers: 0 stop, 1 go on, 2 reread
// the rows and go on.
using BrowseHandler = std::function<int(int mode, int column)>;

struct BrowseOptions {
  // Expression texts; a text that is a field's name (as the table looks
  // names up) shows that field as the record holds it, whatever the name.
  std::vector<std::string> columns;
  std::vector<std::string> headings;  // default: the expression texts
  std::string headingSeparator;       // default "═╤═" (CP437)
  std::string columnSeparator;        // default " │ " (CP437)
  BrowseHandler handler;              // none: Enter or Esc ends the browse
  // The first columns that show the program's own marks in code page 437
  // glyphs (the tag browser's check mark); the others show the table's text.
  int glyphColumns = 0;
  // The first columns kept at the left while the others scroll sideways
  // (a mark column stays beside whatever fields are in view).
  int frozen = 0;
};

void browseTable(Runtime& rt, int top, int left, int bottom, int right, const BrowseOptions& options);

}  // namespace qd
