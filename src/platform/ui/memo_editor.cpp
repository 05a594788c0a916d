// The memo editor: a MemoDocument shown in a window, the editing keys, the
// key-handler protocol (start-up 3, unknown keys 1/2, idle 0; answers 0 own
// action, 32 ignore, 33 insert as data, 34 toggle wrap, other codes act as
// that key), Ctrl-W saving and Esc giving back the original text.
#include "platform/ui/memo_editor.h"

#include <algorithm>

#include "platform/console/keys.h"
#include "platform/core/code_pages.h"
#include "platform/core/scope_guard.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/memo_document.h"
#include "platform/ui/wait_state.h"

namespace qd {

namespace {

// Runs an editing session over a MemoDocument shown in a window. memoEdit sets the screen's code
// page for the length of the call and starts run(), which draws, waits for a key and passes it on:
// straight to perform() for the editor's own keys, otherwise through offer(), where the handler
// may ignore, replace or leave the key. Edits change the document first, and the cursor is then
// set to a position valid in the new text. The next draw() calls follow() to bring the window to
// the cursor. An Outcome other than Go ends the loop, after which run() returns the new or the
// original text.
enum Mode { Idle = 0, UnknownKey = 1, UnknownKeyChanged = 2, Init = 3 };
// These are answers, not keys, and offer() tests for them before it treats an answer as a key. An
// answer of 33 therefore types the pending key and not the character with code 33.
constexpr int kIgnore = 32, kInsertAsData = 33, kToggleWrap = 34, kToggleScroll = 35;
constexpr int kWordRight = 100, kBottomRight = 101;
constexpr int kScoreRow = 0, kScoreCol = 60;  // where "Abort Edit? (Y/N)" asks
// A handler that keeps asking for toggles at start-up is cut off here.
constexpr int kMaxInitCalls = 100;

// Display line a comes before display line b.
bool before(MemoDocument::LineRef a, MemoDocument::LineRef b) noexcept {
  return a.par < b.par || (a.par == b.par && a.line < b.line);
}

// Keys the editor handles without offering them to the handler.
bool ownKey(int k) noexcept {
  // Esc, Ins, Ctrl-W, Ctrl-Y, Ctrl-T and Ctrl-B are known to perform() but left out here, so that
  // a handler is asked about them first.
  if (k >= 32 && k <= 255) return true;
  switch (k) {
    case key::Up:
    case key::Down:
    case key::Left:
    case key::Right:
    case key::Home:
    case key::End:
    case key::PgUp:
    case key::PgDn:
    case key::CtrlPgUp:
    case key::CtrlPgDn:
    case key::CtrlHome:
    case key::CtrlLeft:
    case key::Enter:
    case key::Backspace:
    case key::Del:
    case key::Tab: return true;
    default: return false;
  }
}

class MemoEditor {
 public:
  // Without a line length in the options the text wraps one column short of the window: columns 5
  // to 44 are 40 wide and give a length of 39. The cursor after a full last line then still has a
  // column to stand on.
  MemoEditor(Runtime& rt, const std::string& text, int top, int left, int bottom, int right, const MemoOptions& opt)
      : rt_(rt),
        con_(rt.console),
        original_(text),
        top_(top),
        left_(left),
        rows_(std::max(1, bottom - top + 1)),
        width_(std::max(1, right - left + 1)),
        opt_(opt),
        doc_(text, opt.lineLength > 0 ? opt.lineLength : std::max(1, right - left), opt.tabSize),
        tab_(std::clamp(opt.tabSize, 1, std::max(1, doc_.lineLength() - 1))) {
    // Has to wait until doc_ is built and wrapped, because the saved place is clamped against its
    // paragraphs and lines.
    if (opt_.place) resumeAt(*opt_.place);
  }

  std::string run();

 private:
  // The editor's state after a key: go on, save, or give the text back.
  enum class Outcome { Go, Save, Abort };

  Outcome perform(int k);
  // acted: false when the handler had the key ignored.
  Outcome offer(int k, bool& acted);
  void typeChar(int c);
  void moveTo(MemoDocument::Pos p, bool keepColumn = false);
  void vertical(int lines);
  void deleteLine();
  void deleteToLineEnd();
  void deleteWordRight();
  void wordLeft();
  void wordRight();
  bool confirmAbort();
  void toggleInsert();
  void follow();
  void draw();
  int line() const { return doc_.lineNumber(doc_.lineOf(cur_)); }
  int column() const { return doc_.columnOf(cur_); }
  // The handler gets the line counted from 1 over the whole text and the column counted from 0. It
  // must be set, so callers test opt_.handler first.
  int call(int mode) { return opt_.handler(mode, line(), column()); }
  void changed() { changed_ = true; }
  void resumeAt(const MemoPlace& place);
  MemoPlace place() const;

  Runtime& rt_;
  Console& con_;
  // A reference to the caller's text, returned when the edit is given up; the text must outlive
  // the editor.
  const std::string& original_;
  int top_, left_, rows_, width_;
  const MemoOptions& opt_;
  // Declared before tab_, whose initializer reads the line length from it.
  MemoDocument doc_;
  int tab_;
  MemoDocument::Pos cur_;
  MemoDocument::LineRef topLine_;
  int leftCol_ = 0;
  int wantCol_ = -1;  // column kept by Up/Down/PgUp/PgDn
  // Once set it stays set for the session. It selects between the two unknown-key modes and
  // decides whether Esc asks first.
  bool changed_ = false;
  InsertIndicator insertShown_{con_, "<insert>"};
};

// A place from an earlier call, kept inside the text (which may be shorter).
void MemoEditor::resumeAt(const MemoPlace& place) {
  const int lastPar = doc_.paragraphCount() - 1;
  // A saved paragraph 7 in a text that now has 3 becomes paragraph 2, counted from 0, and the
  // offset is then limited to that paragraph's length.
  auto within = [&](int par, int off) {
    const int p = std::clamp(par, 0, lastPar);
    return MemoDocument::Pos{p, std::clamp(off, 0, static_cast<int>(doc_.paragraph(p).size()))};
  };
  cur_ = within(place.paragraph, place.offset);
  const int topPar = std::clamp(place.topParagraph, 0, lastPar);
  topLine_ = {topPar, std::clamp(place.topLine, 0, doc_.lineCount(topPar) - 1)};
  leftCol_ = std::max(0, place.leftColumn);
  // Carried over from the earlier call, so that Esc still asks about changes made before the
  // editor was left.
  changed_ = place.changed;
}

MemoPlace MemoEditor::place() const {
  // The last member is the overwrite flag, the reverse of insert mode; run() turns it back when
  // the place is used again.
  return {cur_.par, cur_.off, topLine_.par, topLine_.line, leftCol_, changed_, !con_.keyboard.insertMode()};
}

void MemoEditor::follow() {
  MemoDocument::LineRef cl = doc_.lineOf(cur_);
  if (before(cl, topLine_)) {
    topLine_ = cl;
  } else {
    // Walks down from the top line for at most rows_ lines to look for the cursor's line, so the
    // search costs no more in a long text.
    MemoDocument::LineRef r = topLine_;
    int d = 0;
    while (d < rows_ && (r.par != cl.par || r.line != cl.line) && doc_.nextLine(r)) ++d;
    if (d >= rows_ || r.par != cl.par || r.line != cl.line) {
      topLine_ = cl;
      for (int i = 0; i < rows_ - 1 && doc_.prevLine(topLine_); ++i) {
      }
    }
  }
  // Lines wider than the window scroll it sideways with the cursor.
  int col = column();
  if (col < leftCol_) leftCol_ = col;
  // Puts the cursor in the window's last column: column 85 in a window 80 wide gives a left column
  // of 6.
  if (col >= leftCol_ + width_) leftCol_ = col - width_ + 1;
}

void MemoEditor::draw() {
  // Must come first, as the rows and the cursor below are worked out from the top line and left
  // column it sets.
  follow();
  ScreenBuffer& screen = con_.screen.buffer();
  const std::uint8_t attr = con_.screen.standardAttr();
  MemoDocument::LineRef r = topLine_;
  bool more = true;
  int cursorRow = 0;
  MemoDocument::LineRef cl = doc_.lineOf(cur_);
  for (int i = 0; i < rows_; ++i) {
    std::string row(static_cast<std::size_t>(width_), ' ');
    if (more) {
      std::string_view t = doc_.lineText(r);
      // A line that ends left of the visible part stays blank. The test also keeps substr from
      // starting beyond the end of the text, which would throw.
      if (static_cast<int>(t.size()) > leftCol_) {
        std::string_view part = t.substr(static_cast<std::size_t>(leftCol_), static_cast<std::size_t>(width_));
        row.replace(0, part.size(), part);
      }
      if (r.par == cl.par && r.line == cl.line) cursorRow = i;
      more = doc_.nextLine(r);
    }
    if (opt_.codePage) screen.writeText(top_ + i, left_, row, attr, *opt_.codePage);
    else screen.write(top_ + i, left_, row, attr);
  }
  if (opt_.modeShown.row >= 0) {
    // A negative attribute in the options stands for the screen's standard one, as a negative row
    // means that the mode is not shown.
    const int modeAttr = opt_.modeShown.attr >= 0 ? opt_.modeShown.attr : attr;
    screen.write(opt_.modeShown.row, opt_.modeShown.col, con_.keyboard.insertMode() ? " INS " : " OVR ",
                 static_cast<std::uint8_t>(modeAttr));
  }
  con_.screen.setCursor(top_ + cursorRow, left_ + column() - leftCol_);
}

void MemoEditor::moveTo(MemoDocument::Pos p, bool keepColumn) {
  cur_ = p;
  // Any move but a vertical one forgets the wanted column, so the next Up or Down takes it from
  // where the cursor then is.
  if (!keepColumn) wantCol_ = -1;
}

void MemoEditor::vertical(int lines) {
  // Taken once for a run of vertical moves. Going down from column 30 through a line of 10
  // characters, the cursor returns to column 30 on the next line that is long enough.
  if (wantCol_ < 0) wantCol_ = column();
  MemoDocument::LineRef r = doc_.lineOf(cur_);
  int moved = 0;
  if (lines > 0) {
    while (moved < lines && doc_.nextLine(r)) ++moved;
  } else {
    while (moved < -lines && doc_.prevLine(r)) ++moved;
  }
  // Page keys move the window by as much as the cursor; going down, no
  // further than the window that ends with the last line, so that the
  // last page stays full.
  if (lines > rows_ - 1 || lines < -(rows_ - 1)) {
    MemoDocument::LineRef lastTop = doc_.lastLine();
    for (int i = 0; i < rows_ - 1 && doc_.prevLine(lastTop); ++i) {
    }
    for (int i = 0; i < moved; ++i) {
      if (lines < 0) doc_.prevLine(topLine_);
      else if (before(topLine_, lastTop)) doc_.nextLine(topLine_);
    }
  }
  moveTo(doc_.posAt(r, wantCol_), true);
}

// Does not look at allowEdit itself; perform() and offer() test it before they call.
void MemoEditor::typeChar(int c) {
  char ch = static_cast<char>(c);
  if (con_.keyboard.insertMode()) moveTo(doc_.insert(cur_, std::string_view(&ch, 1)));
  else moveTo(doc_.overwrite(cur_, ch));
  changed();
}

void MemoEditor::deleteLine() {
  MemoDocument::LineRef r = doc_.lineOf(cur_);
  // A paragraph of one line goes together with its hard return. In a longer one only the
  // characters of this display line go, and the rest flows up to the cursor.
  if (doc_.lineCount(r.par) == 1) {
    doc_.removeParagraph(r.par);
    int p = std::min(r.par, doc_.paragraphCount() - 1);
    moveTo({p, 0});
  } else {
    int a = doc_.lineStart(r.par, r.line), b = doc_.lineEnd(r.par, r.line);
    doc_.erase(r.par, a, b);
    moveTo({r.par, std::min(a, static_cast<int>(doc_.paragraph(r.par).size()))});
  }
  changed();
}

void MemoEditor::deleteToLineEnd() {
  MemoDocument::LineRef r = doc_.lineOf(cur_);
  const int end = doc_.lineEnd(r.par, r.line);
  // At the end of a paragraph nothing is erased, the hard return stays and the text does not count
  // as changed.
  if (cur_.off >= end) return;
  doc_.erase(r.par, cur_.off, end);
  moveTo({r.par, cur_.off});
  changed();
}

void MemoEditor::deleteWordRight() {
  const std::string& t = doc_.paragraph(cur_.par);
  int n = static_cast<int>(t.size());
  // At the end of a paragraph the hard return is what gets deleted, which joins the next paragraph
  // on; at the end of the text nothing happens.
  if (cur_.off >= n) {
    if (cur_.par + 1 < doc_.paragraphCount()) {
      doc_.joinNext(cur_.par);
      changed();
    }
    return;
  }
  int e = cur_.off;
  // On a word, the rest of it and the blanks after it go: "one  two" with the cursor on the "n"
  // becomes "otwo". On a blank only the blanks up to the next word go.
  if (t[static_cast<std::size_t>(e)] != ' ')
    while (e < n && t[static_cast<std::size_t>(e)] != ' ') ++e;
  while (e < n && t[static_cast<std::size_t>(e)] == ' ') ++e;
  doc_.erase(cur_.par, cur_.off, e);
  changed();
}

void MemoEditor::wordLeft() {
  MemoDocument::Pos p = cur_;
  if (p.off == 0) {
    if (p.par > 0) moveTo({p.par - 1, static_cast<int>(doc_.paragraph(p.par - 1).size())});
    return;
  }
  const std::string& t = doc_.paragraph(p.par);
  // Skips blanks first and then the word before them: from the end of "one two  ", offset 9, it
  // goes back to 7 and then to 4, the start of "two".
  int i = p.off;
  while (i > 0 && t[static_cast<std::size_t>(i - 1)] == ' ') --i;
  while (i > 0 && t[static_cast<std::size_t>(i - 1)] != ' ') --i;
  moveTo({p.par, i});
}

void MemoEditor::wordRight() {
  const std::string& t = doc_.paragraph(cur_.par);
  int n = static_cast<int>(t.size());
  if (cur_.off >= n) {
    if (cur_.par + 1 < doc_.paragraphCount()) moveTo({cur_.par + 1, 0});
    return;
  }
  // Stops at the end of the paragraph when no word follows; only a further call from there goes to
  // the next paragraph.
  int i = cur_.off;
  while (i < n && t[static_cast<std::size_t>(i)] != ' ') ++i;
  while (i < n && t[static_cast<std::size_t>(i)] == ' ') ++i;
  moveTo({cur_.par, i});
}

void MemoEditor::toggleInsert() {
  con_.keyboard.setInsertMode(!con_.keyboard.insertMode());
  insertShown_.show();
}

// With SCOREBOARD on, Esc after changes asks first.
bool MemoEditor::confirmAbort() {
  if (!changed_ || !con_.settings.on(Setting::Scoreboard)) return true;
  ScreenBuffer& screen = con_.screen.buffer();
  const std::string question = "Abort Edit? (Y/N)";
  // The question is 17 characters long, so columns 60 to 76 are saved and put back whatever the
  // answer is.
  std::string saved = screen.save(kScoreRow, kScoreCol, kScoreRow, kScoreCol + 16);
  screen.write(kScoreRow, kScoreCol, question, con_.screen.standardAttr());
  int k = waitStateKey(rt_);
  screen.restore(kScoreRow, kScoreCol, kScoreRow, kScoreCol + 16, saved);
  // Any key but Y, in either case, means that editing goes on.
  return k == 'Y' || k == 'y';
}

// The editor's own action for a key.
MemoEditor::Outcome MemoEditor::perform(int k) {
  const bool edit = opt_.allowEdit;
  // The cursor's line before the key acts. After an edit the paragraph is wrapped anew, so r
  // serves only the branches that move without editing.
  MemoDocument::LineRef r = doc_.lineOf(cur_);
  switch (k) {
    case key::Esc: return confirmAbort() ? Outcome::Abort : Outcome::Go;
    case key::CtrlW: return Outcome::Save;
    case key::Up: vertical(-1); break;
    case key::Down: vertical(1); break;
    case key::PgUp: vertical(-rows_); break;
    case key::PgDn: vertical(rows_); break;
    case key::Left:
      if (cur_.off > 0) moveTo({cur_.par, cur_.off - 1});
      else if (cur_.par > 0) moveTo({cur_.par - 1, static_cast<int>(doc_.paragraph(cur_.par - 1).size())});
      break;
    case key::Right:
      if (cur_.off < static_cast<int>(doc_.paragraph(cur_.par).size())) moveTo({cur_.par, cur_.off + 1});
      else if (cur_.par + 1 < doc_.paragraphCount()) moveTo({cur_.par + 1, 0});
      break;
    case key::Home: moveTo({cur_.par, doc_.lineStart(r.par, r.line)}); break;
    case key::End: {
      // After the line's last non-blank character.
      std::string_view t = doc_.lineText(r);
      int n = static_cast<int>(t.size());
      while (n > 0 && t[static_cast<std::size_t>(n - 1)] == ' ') --n;
      // On a line cut inside a word, posAt holds the cursor on the last character, because the
      // offset after it belongs to the next line.
      moveTo(doc_.posAt(r, n));
      break;
    }
    case key::CtrlPgUp: moveTo({0, 0}); break;
    case key::CtrlPgDn: moveTo(doc_.end()); break;
    case key::CtrlHome: moveTo(doc_.posAt(topLine_, 0)); break;
    case key::CtrlLeft: wordLeft(); break;
    case key::Ins: toggleInsert(); break;
    case key::Enter:
      // In insert mode Enter splits the paragraph at the cursor. Otherwise it goes to the start of
      // the next line, and only on the last line, with editing allowed, does it add an empty
      // paragraph.
      if (edit && con_.keyboard.insertMode()) {
        moveTo(doc_.split(cur_));
        changed();
      } else if (doc_.nextLine(r)) {
        moveTo(doc_.posAt(r, 0));
      } else if (edit) {
        moveTo(doc_.split(doc_.end()));
        changed();
      }
      break;
    case key::Backspace:
      if (!edit) break;
      if (cur_.off > 0) {
        doc_.erase(cur_.par, cur_.off - 1, cur_.off);
        moveTo({cur_.par, cur_.off - 1});
        changed();
      } else if (cur_.par > 0) {
        // The length has to be read before the join, since it marks the point where the two
        // paragraphs meet and the cursor belongs.
        int at = static_cast<int>(doc_.paragraph(cur_.par - 1).size());
        doc_.joinNext(cur_.par - 1);
        moveTo({cur_.par - 1, at});
        changed();
      }
      break;
    case key::Del:
      if (!edit) break;
      // The cursor stays where it is, as the text after it moves up. At the end of a paragraph the
      // hard return is deleted instead.
      if (cur_.off < static_cast<int>(doc_.paragraph(cur_.par).size())) {
        doc_.erase(cur_.par, cur_.off, cur_.off + 1);
        changed();
      } else if (cur_.par + 1 < doc_.paragraphCount()) {
        doc_.joinNext(cur_.par);
        changed();
      }
      break;
    case key::Tab: {
      int col = column();
      // With a tab size of 4 and the cursor in column 6 this gives 2, which leads to column 8; in
      // column 8 it gives a full 4.
      int n = tab_ - col % tab_;
      if (edit && con_.keyboard.insertMode()) {
        moveTo(doc_.insert(cur_, std::string(static_cast<std::size_t>(n), ' ')));
        changed();
      } else {
        // Without insert mode or editing, Tab only moves the cursor, and posAt keeps it on the
        // line.
        moveTo(doc_.posAt(r, col + n));
      }
      break;
    }
    case key::CtrlY:
      if (edit && opt_.ctrlYToLineEnd) deleteToLineEnd();
      else if (edit) deleteLine();
      break;
    case key::CtrlT:
      if (edit) deleteWordRight();
      break;
    case key::CtrlB:
      if (edit) doc_.rewrapParagraph(cur_.par);
      break;
    default:
      if (edit && k >= 32 && k <= 255) typeChar(k);
      break;
  }
  return Outcome::Go;
}

// A key the editor does not handle itself: the handler answers first.
MemoEditor::Outcome MemoEditor::offer(int k, bool& acted) {
  if (!opt_.handler) return perform(k);
  // Brings window and cursor up to date before the handler is called, so that it finds the screen
  // matching the line and column it is given.
  draw();
  int a = call(changed_ ? UnknownKeyChanged : UnknownKey);
  switch (a) {
    case 0: return perform(k);
    // Clearing acted keeps run() from making the idle call after an ignored key.
    case kIgnore: acted = false; return Outcome::Go;
    case kInsertAsData:
      // Lets codes 1 to 31 into the text as well, which perform() would take as commands or pass
      // over.
      if (opt_.allowEdit && k >= 1 && k <= 255) typeChar(k);
      return Outcome::Go;
    case kToggleWrap: doc_.setWrap(!doc_.wrap()); return Outcome::Go;
    case kToggleScroll: return Outcome::Go;
    case kWordRight: wordRight(); return Outcome::Go;
    case kBottomRight: moveTo(doc_.end()); return Outcome::Go;
    // The answer goes through perform() like a typed key, so a handler can save by answering
    // Ctrl-W to some other key. With Esc the question about changes is still asked.
    default: return perform(a);  // act as that key
  }
}

std::string MemoEditor::run() {
  // An editing session starts in insert mode unless the saved place says overwrite. A session that
  // only shows the text leaves the keyboard's mode as it was.
  if (opt_.allowEdit) con_.keyboard.setInsertMode(!(opt_.place && opt_.place->overwrite));
  if (con_.keyboard.insertMode()) insertShown_.show();
  if (opt_.handler) {
    draw();
    for (int i = 0; i < kMaxInitCalls; ++i) {
      // Start-up calls repeat as long as the answer is a toggle. A handler answering 34 and then 0
      // is called twice and switches wrapping once.
      int a = call(Init);
      if (a == key::Ins) toggleInsert();
      else if (a == kToggleWrap) doc_.setWrap(!doc_.wrap());
      else if (a != kToggleScroll) break;
      draw();
    }
  }
  Outcome out = Outcome::Go;
  while (out == Outcome::Go) {
    draw();
    int k = waitStateKey(rt_, {}, [&] { draw(); });
    // The idle call follows every key the editor acted on itself, its own
    // keys and those the handler left to it, once no key is waiting.
    bool acted = true;
    if (ownKey(k)) out = perform(k);
    else out = offer(k, acted);
    // No idle call is made once the session is ending, or while a key is waiting, which may have
    // been queued by the handler itself.
    if (out == Outcome::Go && acted && opt_.handler && con_.keyboard.nextKey() == 0) {
      draw();
      call(Idle);
    }
  }
  // Stored for saving and giving up alike, so the caller can resume at the same place either way.
  if (opt_.place) *opt_.place = place();
  if (out == Outcome::Save && opt_.allowEdit) {
    // Set explicitly because the key that was read may be another one, when the handler answered
    // Ctrl-W in its place.
    con_.keyboard.setLastKey(key::CtrlW);
    return doc_.text();
  }
  // Ctrl-W without editing allowed returns the original text but still reports Ctrl-W. After a
  // confirmed Esc the last key read was the Y, so Esc is put back.
  con_.keyboard.setLastKey(out == Outcome::Save ? key::CtrlW : key::Esc);
  return original_;
}

}  // namespace

std::string memoEdit(Runtime& rt, const std::string& text, int top, int left, int bottom, int right,
                     const MemoOptions& options) {
  // The text is code page 437 (a letter, a file), whatever the table's code
  // page: typed characters come as its bytes, with the substitutes of typed
  // text, while it is edited.
  const CodePage run = rt.screen.textCodePage();
  rt.screen.setTextCodePage(options.codePage ? *options.codePage : CodePage::cp437());
  // Created before the editor and so destroyed after it. The earlier code page also comes back
  // when an exception leaves the editor.
  const ScopeGuard back([&]() noexcept { rt.screen.setTextCodePage(run); });
  MemoEditor editor(rt, text, top, left, bottom, right, options);
  return editor.run();
}

}  // namespace qd
