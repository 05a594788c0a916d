// The memo editor (MEMOEDIT): a text edited in a window with word wrap at a
// line length, an optional key handler, Ctrl-W to save and Esc to give back
// the original text.
#pragma once

#include <functional>
#include <string>

namespace qd {

class CodePage;

class Runtime;

// Key handler: (mode, line 1-based, column 0-based). Modes: 3 start-up, 1 a
// key the editor does not handle itself (text unchanged), 2 the same with the
// text changed, 0 idle. Answers: 0 the editor's own action, 32 ignore the
// key, 1-31 act as that control key.
//
// Start-up (3) is repeated while the answer is 22 (toggle insert), 34
// (toggle word wrap) or 35. Printable characters, cursor and page keys,
// Enter, Backspace, Del and Tab are the editor's own and are not offered;
// after them, and after an offered key the editor then acted on (any answer
// but 32), the handler gets mode 0 once no key is waiting. Every other key
// (function keys, Esc, Ctrl-W, Ctrl-Y/T/B, Ins...) is offered first as mode
// 1/2; besides 0 and 32 the answers 33 (insert the key as text), 34 (toggle
// word wrap), 100 (word right), 101 (end of text) and any other key code (act
// as that key, 23 saves, 27 gives back the original) are understood. Keys in
// the type-ahead (KEYBOARD from the handler) are taken as typed text.
using MemoHandler = std::function<int(int mode, int line, int col)>;

// Where an edit stood when the editor was left. Given to a later call on the
// text that call returned, the editor goes on from there: the cursor and the
// view as they were, and the text still counted as changed when it was (a
// save that was refused brings the user back to the letter as it was left).
struct MemoPlace {
  int paragraph = 0;  // the cursor: a hard paragraph and a byte in it
  int offset = 0;
  int topParagraph = 0;  // the window's first line, and its first column
  int topLine = 0;
  int leftColumn = 0;
  bool changed = false;    // against the text the first call was given
  bool overwrite = false;  // Ins had switched insert mode off
};

struct MemoOptions {
  bool allowEdit = true;
  MemoHandler handler;
  int lineLength = -1;  // -1: the window width minus one
  int tabSize = 4;
  // Read at the start (clamped to the text) and written when the editor is left.
  MemoPlace* place = nullptr;
  // Where the insert mode is shown, " INS " or " OVR ", kept up to date as
  // Ins switches it (a row below 0: nowhere); attr -1 is the standard colour.
  struct ModeShown {
    int row = -1;
    int col = 0;
    int attr = -1;
  } modeShown;
  // The text's code page: how its bytes are drawn and what typed
  // characters become (nullptr: code page 437).
  const CodePage* codePage = nullptr;
  // Ctrl-Y deletes from the cursor to the end of its line, as the form
  // editor's help says, instead of the whole line.
  bool ctrlYToLineEnd = false;
};

// An editor that allows editing starts in insert mode: whatever mode an
// earlier screen left, typing never overwrites a letter unasked.
// Returns the edited text (soft returns 141 10 at its wrap points) after
// Ctrl-W, the original text after Esc; LASTKEY tells which. While the text
// is edited, typed characters come in its code page (options.codePage).
std::string memoEdit(Runtime& rt, const std::string& text, int top, int left, int bottom, int right,
                     const MemoOptions& options = {});

}  // namespace qd
