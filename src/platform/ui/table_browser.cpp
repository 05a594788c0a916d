// The table browser: the current table in a window from the current record,
// one row per record and one column per expression (compiled once), a
// highlight bar, and the key-handler protocol (modes 0-4; answers 0 stop,
// 1 go on, 2 reread). Only the visible rows are ever read.
#include "platform/ui/table_browser.h"
#include "platform/core/cp437_text.h"

#include <algorithm>

#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/value_format.h"
#include "platform/ui/wait_state.h"
#include "platform/value/text.h"

namespace qd {

namespace {

enum Mode { Idle = 0, HitTop = 1, HitBottom = 2, Empty = 3, Exception = 4 };
enum Answer { Stop = 0, GoOn = 1, Refresh = 2 };

const std::string kDefaultHeadingSeparator = "\xCD\xD1\xCD";  // ═╤═
const std::string kDefaultColumnSeparator = " \xB3 ";         // " │ "

struct Column {
  std::string text;
  // A text naming a field of the table shows that field, read straight
  // from the record: a name the expression language cannot read (E-MAIL)
  // still makes a column. Any other text is an expression.
  int field = -1;
  bool memo = false;  // a memo field, shown as "<Memo>"
  CompiledRef expr;
  std::vector<std::string> heading;
  int width = 1;
  bool glyphs = false;  // its text is code page 437 glyphs, not the table's
};

std::vector<std::string> headingLines(const std::string& heading, bool isDefault) {
  std::vector<std::string> lines;
  if (isDefault) {
    if (std::size_t arrow = heading.find("->"); arrow != std::string::npos) {
      lines.push_back(heading.substr(0, arrow));
      lines.push_back(heading.substr(arrow + 2));
      return lines;
    }
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t semi = heading.find(';', start);
    lines.push_back(heading.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return lines;
}

std::string fit(std::string_view s, int width) {
  std::string out(s.substr(0, static_cast<std::size_t>(std::max(0, width))));
  out.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
  return out;
}

class Browser {
 public:
  Browser(Runtime& rt, Table& table, int top, int left, int bottom, int right, const BrowseOptions& opt)
      : rt_(rt),
        con_(rt.console),
        table_(table),
        top_(top),
        left_(left),
        right_(right),
        opt_(opt),
        headSep_(opt.headingSeparator.empty() ? kDefaultHeadingSeparator : opt.headingSeparator),
        colSep_(opt.columnSeparator.empty() ? kDefaultColumnSeparator : opt.columnSeparator) {
    std::vector<std::string> texts;
    for (const std::string& c : opt.columns) {
      if (c.empty()) break;
      texts.push_back(c);
    }
    if (texts.empty())
      for (const FieldInfo& f : table.fields()) texts.push_back(f.name);
    if (table_.eof() && table_.recCount() > 0) table_.goBottom();
    const bool century = con_.settings.on(Setting::Century);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      Column col;
      col.text = texts[i];
      col.glyphs = static_cast<int>(i) < opt.glyphColumns;
      col.field = table.fieldIndex(trimBlanks(col.text));
      col.memo = col.field >= 0 && table.fields()[static_cast<std::size_t>(col.field)].type == 'M';
      if (col.field < 0) col.expr = rt.expr.compile(col.text);
      bool given = i < opt.headings.size() && !opt.headings[i].empty();
      col.heading = headingLines(given ? opt.headings[i] : col.text, !given);
      int w = col.memo ? 6 : static_cast<int>(displayText(value(col), century).size());
      for (const std::string& h : col.heading) w = std::max(w, static_cast<int>(h.size()));
      col.width = std::max(1, w);
      headRows_ = std::max(headRows_, static_cast<int>(col.heading.size()));
      cols_.push_back(std::move(col));
    }
    // A window too small for headings, separator and a row keeps the row:
    // the separator goes first, then heading lines.
    const int available = std::max(1, bottom - top_ + 1);
    if (available < headRows_ + 2) sepRows_ = 0;
    if (available < headRows_ + sepRows_ + 1) headRows_ = available - 1;
    rows_ = available - headRows_ - sepRows_;
    // Frozen columns only while a scrolling one is left beside them.
    frozen_ = std::clamp(opt.frozen, 0, std::max(0, static_cast<int>(cols_.size()) - 1));
    leftCol_ = frozen_;
  }

  void run();

 private:
  int dataTop() const noexcept { return top_ + headRows_ + sepRows_; }
  int windowWidth() const noexcept { return right_ - left_ + 1; }
  bool empty() const noexcept { return table_.recCount() == 0; }
  // Record moves that stay on a record: false (pointer unchanged) at an end.
  bool stepBack();
  bool stepForward();
  int lastVisibleColumn() const;
  // The frozen columns, then those from leftCol_ to lastCol.
  std::vector<int> visibleColumns(int lastCol) const;
  void showColumn();
  void draw();
  Value value(const Column& c);
  std::string cell(const Column& c, bool century);
  bool handleMove(int k);  // false when k is not a movement key

  Runtime& rt_;
  Console& con_;
  Table& table_;
  int top_, left_, right_;
  const BrowseOptions& opt_;
  std::string headSep_, colSep_;
  std::vector<Column> cols_;
  int headRows_ = 1;
  int sepRows_ = 1;  // the heading separator's row
  int rows_ = 1;
  int rowPos_ = 0;   // window row of the current record
  int col_ = 0;      // current column (0-based)
  int frozen_ = 0;   // columns always shown at the left
  int leftCol_ = 0;  // first visible column after the frozen ones
  bool hitTop_ = false, hitBottom_ = false;
};

bool Browser::stepBack() {
  if (empty()) return false;
  std::uint32_t rec = table_.recNo();
  table_.skip(-1);
  if (table_.bof() || table_.recNo() == rec) {
    table_.goTo(rec);
    return false;
  }
  return true;
}

bool Browser::stepForward() {
  if (empty()) return false;
  std::uint32_t rec = table_.recNo();
  table_.skip(1);
  if (table_.eof()) {
    table_.goTo(rec);
    return false;
  }
  return true;
}

int Browser::lastVisibleColumn() const {
  const int sep = static_cast<int>(colSep_.size());
  int x = 0;
  for (int i = 0; i < frozen_; ++i) x += cols_[static_cast<std::size_t>(i)].width + sep;
  int last = leftCol_;
  for (int i = leftCol_; i < static_cast<int>(cols_.size()); ++i) {
    int w = cols_[static_cast<std::size_t>(i)].width + (i > leftCol_ ? sep : 0);
    if (i > leftCol_ && x + w > windowWidth()) break;
    x += w;
    last = i;
  }
  return last;
}

void Browser::showColumn() {
  col_ = std::clamp(col_, 0, std::max(0, static_cast<int>(cols_.size()) - 1));
  if (col_ < frozen_) return;  // always in view
  if (col_ < leftCol_) leftCol_ = col_;
  while (col_ > lastVisibleColumn() && leftCol_ < col_) ++leftCol_;
}

std::vector<int> Browser::visibleColumns(int lastCol) const {
  std::vector<int> shown;
  for (int i = 0; i < frozen_; ++i) shown.push_back(i);
  for (int i = leftCol_; i <= lastCol && i < static_cast<int>(cols_.size()); ++i) shown.push_back(i);
  return shown;
}

Value Browser::value(const Column& c) { return c.field >= 0 ? table_.value(c.field) : rt_.expr.eval(c.expr); }

std::string Browser::cell(const Column& c, bool century) {
  if (c.memo) return fit("<Memo>", c.width);
  return fit(displayText(value(c), century), c.width);
}

void Browser::draw() {
  ScreenBuffer& screen = con_.screen.buffer();
  const bool century = con_.settings.on(Setting::Century);
  const std::uint8_t normal = con_.screen.standardAttr();
  const int width = windowWidth();
  int lastCol = lastVisibleColumn();
  // A column wider than the whole window never fits beside others: it is
  // shown cut at the right edge rather than leaving the rows blank there
  // (a mark column alone would not tell one record from the next).
  if (lastCol + 1 < static_cast<int>(cols_.size()) && cols_[static_cast<std::size_t>(lastCol + 1)].width > width)
    ++lastCol;
  const std::string blanks(colSep_.size(), ' ');

  const std::vector<int> shown = visibleColumns(lastCol);
  auto compose = [&](auto&& part, const std::string& sep, char fill) {
    std::string line;
    for (std::size_t k = 0; k < shown.size(); ++k) {
      if (k > 0) line += sep;
      line += part(cols_[static_cast<std::size_t>(shown[k])]);
    }
    std::string out = line.substr(0, static_cast<std::size_t>(width));
    out.resize(static_cast<std::size_t>(width), fill);
    return out;
  };
  for (int h = 0; h < headRows_; ++h) {
    std::string line = compose(
        [&](const Column& c) {
          return fit(h < static_cast<int>(c.heading.size()) ? c.heading[static_cast<std::size_t>(h)] : "", c.width);
        },
        blanks, ' ');
    screen.write(top_ + h, left_, line, normal);
  }
  if (sepRows_ > 0) {
    const char rule = headSep_.empty() ? ' ' : headSep_[0];
    std::string junction = fit(headSep_, static_cast<int>(colSep_.size()));
    for (char& c : junction)
      if (c == ' ') c = rule;
    screen.write(
        top_ + headRows_, left_,
        compose([&](const Column& c) { return std::string(static_cast<std::size_t>(c.width), rule); }, junction, rule),
        normal);
  }

  // Rows: back from the current record to the window's first, then forward.
  if (!empty()) {
    if (table_.eof()) table_.goBottom();
    rowPos_ = std::clamp(rowPos_, 0, rows_ - 1);
    const std::uint32_t current = table_.recNo();
    int back = 0;
    while (back < rowPos_ && stepBack()) ++back;
    rowPos_ = back;
    int r = 0;
    for (; r < rows_; ++r) {
      if (r > 0 && !stepForward()) break;
      const std::string line = compose([&](const Column& c) { return cell(c, century); }, colSep_, ' ');
      const std::uint8_t attr = r == rowPos_ ? highlightAttr(con_) : normal;
      screen.write(dataTop() + r, left_, line, attr);
      const CodePage& page = con_.screen.textCodePage();
      if (!page.isCp437() && !page.isUtf8()) {
        // The values' bytes are the table's text; the separators stay glyphs.
        const std::string values = compose(
            [&](const Column& c) { return std::string(static_cast<std::size_t>(c.width), c.glyphs ? 'g' : 'v'); },
            std::string(colSep_.size(), 'g'), ' ');
        for (std::size_t i = 0; i < line.size(); ++i) {
          const auto b = static_cast<unsigned char>(line[i]);
          if (b >= 0x80 && i < values.size() && values[i] == 'v')
            screen.setCodePoint(dataTop() + r, left_ + static_cast<int>(i), page.unicode(b), attr);
        }
      } else if (page.isUtf8()) {
        // A value of several bytes a character: each column drawn again, a
        // cell a character, cut at its width in characters.
        int x = 0;
        for (std::size_t k = 0; k < shown.size() && x < width; ++k) {
          const Column& c = cols_[static_cast<std::size_t>(shown[k])];
          if (k > 0) x += static_cast<int>(colSep_.size());
          const int room = std::min(c.width, width - x);
          if (!c.glyphs && !c.memo && room > 0) {
            const std::string text = displayText(value(c), century);
            std::size_t cut = 0;
            for (int n = 0; cut < text.size() && n < room; ++n) {
              char32_t ch = 0;
              const std::size_t len = utf8Sequence(text, cut, ch);
              cut += len ? len : 1;
            }
            screen.clear(dataTop() + r, left_ + x, dataTop() + r, left_ + x + room - 1, attr);
            screen.writeText(dataTop() + r, left_ + x, std::string_view(text).substr(0, cut), attr, page);
          }
          x += c.width;
        }
      }
    }
    for (; r < rows_; ++r)
      screen.write(dataTop() + r, left_, std::string(static_cast<std::size_t>(width), ' '), normal);
    table_.goTo(current);
  } else {
    for (int r = 0; r < rows_; ++r)
      screen.write(dataTop() + r, left_, std::string(static_cast<std::size_t>(width), ' '), normal);
  }
  con_.screen.setCursor(dataTop() + rowPos_, left_);
}

bool Browser::handleMove(int k) {
  switch (k) {
    case key::Up:
      if (stepBack()) rowPos_ = std::max(0, rowPos_ - 1);
      else hitTop_ = true;
      return true;
    case key::Down:
      if (stepForward()) rowPos_ = std::min(rows_ - 1, rowPos_ + 1);
      else hitBottom_ = true;
      return true;
    case key::PgUp: {
      int moved = 0;
      while (moved < rows_ && stepBack()) ++moved;
      if (moved == 0) hitTop_ = true;
      else if (moved < rows_) rowPos_ = 0;
      return true;
    }
    case key::PgDn: {
      int moved = 0;
      while (moved < rows_ && stepForward()) ++moved;
      if (moved == 0) {
        hitBottom_ = true;
      } else if (moved < rows_) {
        rowPos_ = rows_ - 1;
      } else {
        // A whole page down that lands near the end still shows a whole
        // page: the highlight moves down by as many rows as there are no
        // records for below it (the records above fill the window).
        const std::uint32_t here = table_.recNo();
        int ahead = 0;
        while (ahead < rows_ - 1 - rowPos_ && stepForward()) ++ahead;
        table_.goTo(here);
        rowPos_ = rows_ - 1 - ahead;
      }
      return true;
    }
    case key::CtrlPgUp:
      if (!empty()) table_.goTop();
      rowPos_ = 0;
      return true;
    case key::CtrlPgDn:
      if (!empty()) table_.goBottom();
      rowPos_ = rows_ - 1;
      return true;
    case key::Left:
      --col_;
      showColumn();
      return true;
    case key::Right:
      ++col_;
      showColumn();
      return true;
    case key::Home: col_ = frozen_ > 0 ? 0 : leftCol_; return true;
    case key::End: col_ = lastVisibleColumn(); return true;
    case key::CtrlLeft:
      if (leftCol_ > frozen_) --leftCol_;
      if (col_ >= frozen_) col_ = std::clamp(col_, leftCol_, lastVisibleColumn());
      return true;
    case key::CtrlRight:
      if (lastVisibleColumn() < static_cast<int>(cols_.size()) - 1) ++leftCol_;
      if (col_ >= frozen_) col_ = std::clamp(col_, leftCol_, lastVisibleColumn());
      return true;
    case key::CtrlHome:
      col_ = 0;
      showColumn();
      return true;
    case key::CtrlEnd:
      col_ = static_cast<int>(cols_.size()) - 1;
      showColumn();
      return true;
    default: return false;
  }
}

void Browser::run() {
  HiddenCursor hidden(con_);
  const BrowseHandler& handler = opt_.handler;
  bool idleDue = true;
  draw();
  for (;;) {
    // The rows are read again only when no key is waiting.
    if (con_.keyboard.nextKey() == 0) {
      draw();
      if (handler && idleDue) {
        int mode = empty() ? Empty : hitBottom_ ? HitBottom : hitTop_ ? HitTop : Idle;
        hitTop_ = hitBottom_ = false;
        std::uint32_t before = table_.recNo();
        int a = handler(mode, col_ + 1);
        if (a == Stop) break;
        if (table_.recNo() != before || a == Refresh) draw();
      }
    }
    idleDue = true;
    int k = waitStateKey(rt_, {}, [&] { draw(); });
    if (handleMove(k)) continue;
    if (!handler) {
      if (k == key::Enter || k == key::Esc) break;
      idleDue = false;
      continue;
    }
    draw();
    int a = handler(Exception, col_ + 1);
    if (a == Stop) break;
    if (!empty() && table_.eof()) table_.goBottom();
  }
  draw();  // the screen shows where the browse ended
}

}  // namespace

void browseTable(Runtime& rt, int top, int left, int bottom, int right, const BrowseOptions& options) {
  Table* table = rt.areas.table();
  if (table == nullptr) return;
  Browser browser(rt, *table, top, left, bottom, right, options);
  browser.run();
}

}  // namespace qd
