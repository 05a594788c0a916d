// READ over GET fields: moving between the fields, ending the read, VALID,
// the invalid-date check, hot keys inside the read; and SAY ... PICTURE.
#include "platform/ui/get_read.h"

#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/get_editor.h"
#include "platform/ui/picture.h"
#include "platform/ui/wait_state.h"
#include "platform/value/dates.h"
#include "platform/value/transform.h"

namespace qd {

namespace {

// How the cursor left a field.
enum class Leave { Next, Down, Up, Top, Write, Escape };

constexpr int kMessageRow = 0;
constexpr int kMessageCol = 60;

bool sameValue(const Value& a, const Value& b) noexcept {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Char:
    case Kind::Memo: return a.str() == b.str();
    case Kind::Num: return a.num() == b.num() && a.width() == b.width() && a.dec() == b.dec();
    case Kind::Date: return a.day() == b.day();
    case Kind::Logic: return a.logic() == b.logic();
    case Kind::Array: return a.arr() == b.arr();
    default: return true;
  }
}

// How the read shows and reads dates: mm/dd/yyyy or mm/dd/yy, and the
// century a two-digit year falls in (the expression engine's epoch, so that
// a date typed here means what CTOD makes of the same text).
struct DateRules {
  bool century;
  int epoch;
};

// The screen column of a byte of a field's text: in UTF-8 a character of
// several bytes takes one cell.
int shownColumn(std::string_view text, int byteColumn, const CodePage& page) {
  if (!page.isUtf8()) return byteColumn;
  int cells = 0;
  for (int i = 0; i < byteColumn && static_cast<std::size_t>(i) < text.size(); ++i)
    cells += (static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) & 0xC0) != 0x80;
  return cells + std::max(0, byteColumn - static_cast<int>(text.size()));
}

// Draws the field's text and returns the cells it took. In UTF-8 the same
// bytes may take fewer cells after an edit: the cells up to `drawnBefore`
// it no longer fills are blanked, so nothing of an earlier text stays.
int drawField(ScreenBuffer& screen, const GetField& f, std::string_view text, std::uint8_t attr, const CodePage& page,
              int drawnBefore) {
  const int cells = screen.writeText(f.row, f.col, text, attr, page);
  for (int c = cells; c < drawnBefore; ++c) screen.write(f.row, f.col + c, " ", attr);
  return std::max(cells, drawnBefore);
}

int paintField(Console& con, const GetField& f, DateRules dates, std::uint8_t attr, int drawnBefore = 0) {
  GetEditor shown(*f.var, f.picture, dates.century, dates.epoch);
  return drawField(con.screen.buffer(), f, shown.shown(), attr, con.screen.textCodePage(), drawnBefore);
}

bool usable(const GetField& f, DateRules dates) {
  return f.var != nullptr && GetEditor(*f.var, f.picture, dates.century, dates.epoch).editable();
}

Leave editField(Runtime& rt, GetField& f, DateRules dates, InsertIndicator& insertShown) {
  Console& con = rt.console;
  ScreenBuffer& screen = con.screen.buffer();
  GetEditor ed(*f.var, f.picture, dates.century, dates.epoch);
  if (con.screen.textCodePage().caseByBytes()) ed.setUpperBytes(con.screen.textCodePage().upperBytes());
  ed.setUtf8(con.screen.textCodePage().isUtf8());
  const Value entry = *f.var;
  const std::uint8_t hi = highlightAttr(con);
  std::string savedMessage;  // the cells under "Invalid Date" while it shows

  // The variable follows the buffer (the entry value itself when the buffer
  // is as loaded, so Ctrl-U brings that back too).
  Value assigned;
  auto assign = [&] {
    *f.var = ed.value();
    assigned = *f.var;
  };
  int drawn = 0;  // the widest the field has been drawn, in cells
  auto show = [&] {
    drawn = drawField(screen, f, ed.shown(), hi, con.screen.textCodePage(), drawn);
    con.screen.setCursor(f.row, f.col + shownColumn(ed.shown(), ed.cursorColumn(), con.screen.textCodePage()));
  };
  // After a hot-key procedure: a variable it changed is loaded again; one it
  // left alone keeps the buffer as typed (a half-typed number or date would
  // not survive a round trip through its value). Either way the field is
  // shown again at once.
  auto reload = [&] {
    if (!sameValue(*f.var, assigned)) ed.reload(*f.var);
    show();
  };
  for (;;) {
    show();
    int k = waitStateKey(rt, assign, reload);
    if (!savedMessage.empty()) {
      screen.restore(kMessageRow, kMessageCol, kMessageRow, kMessageCol + 11, savedMessage);
      savedMessage.clear();
    }
    bool leaving = true;
    Leave how = Leave::Next;
    switch (k) {
      case key::Enter: how = Leave::Next; break;
      case key::Down:
      case key::Tab: how = Leave::Down; break;
      case key::Up:
      case key::ShiftTab: how = Leave::Up; break;
      case key::CtrlHome: how = Leave::Top; break;
      case key::PgUp:
      case key::PgDn:
      case key::CtrlW: how = Leave::Write; break;
      case key::Esc:
        if (!con.settings.on(Setting::Escape)) {
          leaving = false;
          break;
        }
        *f.var = entry;
        paintField(con, f, dates, con.screen.standardAttr(), drawn);
        return Leave::Escape;
      case key::Ins:
        con.keyboard.setInsertMode(!con.keyboard.insertMode());
        insertShown.show();
        leaving = false;
        break;
      case key::Left:
        ed.left();
        leaving = false;
        break;
      case key::Right:
        ed.right();
        leaving = false;
        break;
      case key::Home:
        ed.home();
        leaving = false;
        break;
      case key::End:
        ed.end();
        leaving = false;
        break;
      case key::CtrlLeft:
        ed.wordLeft();
        leaving = false;
        break;
      case key::CtrlRight:
        ed.wordRight();
        leaving = false;
        break;
      case key::Backspace:
        ed.backspace();
        leaving = false;
        break;
      case key::Del:
        ed.del();
        leaving = false;
        break;
      case key::CtrlY:
        ed.deleteToEnd();
        leaving = false;
        break;
      case key::CtrlT:
        ed.deleteWordRight();
        leaving = false;
        break;
      case key::CtrlU:
        ed.undo();
        leaving = false;
        break;
      default:
        leaving = false;
        if (k >= 32 && k <= 255) {
          // CONFIRM OFF: filling the last position leaves the field.
          if (ed.type(k, con.keyboard.insertMode()) == GetEditor::Typed::Filled && !con.settings.on(Setting::Confirm)) {
            con.screen.beep();
            leaving = true;
            how = Leave::Next;
          }
        }
        break;
    }
    if (!leaving) continue;
    if (ed.badDate()) {
      f.dateRefused = true;
      savedMessage = screen.save(kMessageRow, kMessageCol, kMessageRow, kMessageCol + 11);
      screen.write(kMessageRow, kMessageCol, "Invalid Date", con.screen.standardAttr());
      ed.home();
      continue;
    }
    assign();
    if (f.valid && !f.valid(*f.var)) continue;
    paintField(con, f, dates, con.screen.standardAttr(), drawn);
    return how;
  }
}

}  // namespace

void readGets(Runtime& rt, std::vector<GetField>& fields) {
  Console& con = rt.console;
  const DateRules dates{con.settings.on(Setting::Century), rt.expr.epoch};
  const int n = static_cast<int>(fields.size());
  for (const GetField& f : fields)
    if (f.var) paintField(con, f, dates, con.screen.standardAttr());
  InsertIndicator insertShown(con, "Ins");
  if (con.keyboard.insertMode()) insertShown.show();

  auto next = [&](int i) {
    for (int j = i + 1; j < n; ++j)
      if (usable(fields[static_cast<std::size_t>(j)], dates)) return j;
    return -1;
  };
  auto prev = [&](int i) {
    for (int j = i - 1; j >= 0; --j)
      if (usable(fields[static_cast<std::size_t>(j)], dates)) return j;
    return -1;
  };
  const int first = next(-1);
  if (first < 0) return;
  int i = first;
  for (;;) {
    Leave how = editField(rt, fields[static_cast<std::size_t>(i)], dates, insertShown);
    int j = i;
    switch (how) {
      case Leave::Escape:
      case Leave::Write: return;
      case Leave::Top: j = first; break;
      case Leave::Next:
        j = next(i);
        if (j < 0) return;  // Enter (or typing past the end) on the last field
        break;
      case Leave::Down:
        j = next(i);
        if (j < 0) {
          if (con.settings.readExit()) return;
          j = i;
        }
        break;
      case Leave::Up:
        j = prev(i);
        if (j < 0) {
          if (con.settings.readExit()) return;
          j = i;
        }
        break;
    }
    i = j;
  }
}

std::string formatForGet(const Value& v, const std::string& picture) { return formatForGet(v, picture, false); }

std::string formatForGet(const Value& v, const std::string& picture, bool century) {
  if (v.isDate() && century) {
    std::string out = dtoc(v.day(), true);
    Picture pic = Picture::parse(picture);
    if (pic.scrollWidth > 0 && out.size() > static_cast<std::size_t>(pic.scrollWidth))
      out.resize(static_cast<std::size_t>(pic.scrollWidth));
    return out;
  }
  return transform(v, picture);
}

std::function<bool(const Value&)> validFromExpression(Runtime& rt, std::string_view text) {
  CompiledRef compiled = rt.expr.compile(text);
  return [&rt, compiled](const Value&) { return rt.expr.test(compiled); };
}

}  // namespace qd
