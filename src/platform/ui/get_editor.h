// One GET field's edit buffer: the value laid out by its picture, the cursor
// over the template's input positions, the editing operations of READ and
// the value read back from the buffer.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/picture.h"
#include "platform/value/value.h"

namespace qd {

class GetEditor {
 public:
  // century: dates as mm/dd/yyyy. epoch: the century of a two-digit year
  // typed into a date, as CTOD reads it (SET EPOCH).
  GetEditor(const Value& v, std::string_view picture, bool century, int epoch);

  // The capitals of the run's code page for the bytes 128-255 typed under
  // "!" and "@!" (its Cyrillic, Greek, accented letters); nullptr: as typed.
  void setUpperBytes(const std::uint8_t* upper) noexcept { upperBytes_ = upper; }
  // A text field of a UTF-8 run: its bytes stay those of UTF-8, a character
  // of several bytes is typed over, moved across and deleted as a whole, and
  // a character that no longer fits the field drops off whole.
  void setUtf8(bool on) noexcept { utf8_ = on && (kind_ == Kind::Char || kind_ == Kind::Memo); }

  // False for a field that cannot be edited (no width, or an array/NIL).
  bool editable() const noexcept { return !buf_.empty() && kind_ != Kind::Undef; }
  // Columns the field takes on screen (@S<n> or the whole buffer).
  int width() const noexcept;
  // What the field shows now, and the cursor's column within it.
  std::string shown() const;
  int cursorColumn() const noexcept { return pos_ - scroll_; }
  const std::string& buffer() const noexcept { return buf_; }
  int position() const noexcept { return pos_; }

  enum class Typed { Accepted, Refused, Filled };
  // A character key (32-255). Filled: it went into the last position.
  Typed type(int ch, bool insert);

  void left();
  void right();
  void home();
  void end();
  void wordLeft();
  void wordRight();
  void backspace();
  void del();
  void deleteToEnd();      // Ctrl-Y
  void deleteWordRight();  // Ctrl-T
  void undo();             // Ctrl-U: the value the field had on entry

  // The buffer differs from what the field was loaded with.
  bool changed() const noexcept { return buf_ != orig_; }
  // A date buffer holding digits that make no valid date.
  bool badDate() const;
  // The value the buffer stands for; the loaded value itself when unchanged.
  Value value() const;
  // Takes the variable's value again (after a hot-key procedure), keeping
  // the cursor where it was and the entry value for undo.
  void reload(const Value& v);

 private:
  int upper(int ch) const noexcept;
  const std::uint8_t* upperBytes_ = nullptr;
  void load(const Value& v);
  bool input(int i) const noexcept;
  int acceptAt(int ch, int i) const noexcept;  // the stored byte, or -1
  int nextInput(int from) const noexcept;      // first input >= from, or -1
  int prevInput(int from) const noexcept;      // last input <= from, or -1
  int firstInput() const noexcept { return nextInput(0); }
  int lastInput() const noexcept { return prevInput(static_cast<int>(buf_.size()) - 1); }
  // The last position of the run of input positions holding p: inserting
  // and deleting shift characters only up to there, so that the digits of
  // a number never cross its point nor those of a date a slash.
  int runEnd(int p) const noexcept;
  void deleteAt(int p);
  // UTF-8: a byte that continues a character (always false otherwise).
  bool continuation(int i) const noexcept;
  int charStart(int p) const noexcept;   // the first byte of p's character
  int charLength(int p) const noexcept;  // bytes of the character at p
  void deleteCharAt(int p);
  void dropCutCharacter();  // blanks a character cut at its run's end
  Typed typeUtf8Byte(int ch, bool insert);
  void toDecimals();
  void follow();  // keeps the cursor inside the @S window

  Kind kind_;
  Picture pic_;
  bool century_;
  int epoch_;
  std::string tmpl_;  // one template character per buffer position
  std::string buf_;
  std::string orig_;
  std::string tail_;  // text beyond the template, kept as it was
  Value original_;
  int point_ = -1;         // numeric: index of the decimal point
  bool ownShape_ = false;  // numeric: the picture gave the template
  int pos_ = 0;
  int scroll_ = 0;
  bool fresh_ = true;  // no key yet in this field (for @K)
  bool utf8_ = false;
  int pendingBytes_ = 0;         // continuation bytes still to come of a typed character
  bool pendingRefused_ = false;  // ... of one that was refused: they are dropped too
};

}  // namespace qd
