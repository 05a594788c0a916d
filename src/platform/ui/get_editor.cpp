// One GET field's edit buffer and its editing operations.
#include "platform/ui/get_editor.h"

#include <algorithm>

#include "platform/ui/value_format.h"
#include "platform/value/dates.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"
#include "platform/value/transform.h"

namespace qd {

namespace {

// Lays a value out as text under a template and lets keys edit that text in place. load() fills
// buf_ and tmpl_ side by side, and input() tells from the template which positions may be typed
// into; cursor moves and deletes use it to step over the literals. A typed key goes through
// type(), which has acceptAt() check or convert it before it is stored. Whatever moves pos_ calls
// follow() afterwards, so the scroll window keeps up. value() reads the buffer back by the same
// template, but hands out the loaded value as long as buf_ equals orig_.
bool isDigit(int c) noexcept { return c >= '0' && c <= '9'; }
bool isLetter(int c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The bytes of the UTF-8 character that begins with `lead`.
int utf8Length(unsigned char lead) noexcept {
  // Tested from the highest lead down, since each test is only a lower bound: 0xE2 gives 3, 0xC3
  // gives 2, a plain letter 1.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The width counts the whole digits only, and the point and decimals come on top: width 5 with 2
// decimals gives "99999.99", eight positions.
std::string digitTemplate(int width, int dec) {
  if (width <= 0) width = 10;
  std::string t(static_cast<std::size_t>(width), '9');
  if (dec > 0) t += "." + std::string(static_cast<std::size_t>(dec), '9');
  return t;
}

}  // namespace

GetEditor::GetEditor(const Value& v, std::string_view picture, bool century, int epoch)
    : kind_(v.kind()), pic_(Picture::parse(picture)), century_(century), epoch_(epoch), original_(v) {
  // An array is handled as Undef, so load() leaves the buffer empty and editable() is false.
  if (kind_ == Kind::Array) kind_ = Kind::Undef;
  load(v);
  orig_ = buf_;
  pos_ = std::max(0, firstInput());
  follow();
}

// Rebuilds the template and buffer only. The cursor and the entry state (orig_, original_) are
// left to the constructor and reload().
void GetEditor::load(const Value& v) {
  tail_.clear();
  switch (kind_) {
    case Kind::Char:
    case Kind::Memo: {
      const std::string& s = v.str();
      if (pic_.tmpl.empty()) {
        tmpl_.assign(s.size(), pic_.upper ? '!' : 'X');
        buf_ = s;
      } else {
        tmpl_ = pic_.tmpl;
        buf_.assign(tmpl_.size(), ' ');
        std::size_t k = 0;
        // With literalsShown the literals are extra to the value: "555123" under "999-999" becomes
        // "555-123", and k counts the bytes used. Otherwise the value holds its own literals and
        // is read position by position, the template's literal replacing the byte at that place.
        for (std::size_t i = 0; i < tmpl_.size(); ++i) {
          if (!templateInput(tmpl_[i])) buf_[i] = tmpl_[i];
          else if (pic_.literalsShown) buf_[i] = k < s.size() ? s[k++] : ' ';
          else buf_[i] = i < s.size() ? s[i] : ' ';
        }
        // Bytes the template has no room for: "ABCDE" under "XXX" leaves "DE" in tail_, which
        // value() appends again so that editing does not shorten the variable.
        std::size_t used = pic_.literalsShown ? k : tmpl_.size();
        if (s.size() > used) tail_ = s.substr(used);
      }
      for (std::size_t i = 0; i < buf_.size(); ++i)
        if (templateInput(tmpl_[i]) && (pic_.upper || tmpl_[i] == '!')) buf_[i] = upperChar(buf_[i]);
      break;
    }
    case Kind::Num:
      ownShape_ = !pic_.tmpl.empty();
      tmpl_ = ownShape_ ? pic_.tmpl : digitTemplate(v.width(), v.dec());
      // Without a point find() gives npos, which min() cuts to the template's size; the next line
      // turns that into -1.
      point_ = static_cast<int>(std::min(tmpl_.find('.'), tmpl_.size()));
      if (point_ == static_cast<int>(tmpl_.size())) point_ = -1;
      buf_ = transform(Value::num(v.num(), v.width(), v.dec()), tmpl_);
      break;
    case Kind::Date:
      tmpl_ = century_ ? "99/99/9999" : "99/99/99";
      buf_ = dtoc(v.day(), century_);
      break;
    case Kind::Logic: {
      bool yesNo = !pic_.tmpl.empty() && upperChar(pic_.tmpl[0]) == 'Y';
      tmpl_ = yesNo ? "Y" : "L";
      buf_ = v.logic() ? (yesNo ? "Y" : "T") : (yesNo ? "N" : "F");
      break;
    }
    default:
      tmpl_.clear();
      buf_.clear();
      break;
  }
}

int GetEditor::width() const noexcept {
  int n = static_cast<int>(buf_.size());
  return pic_.scrollWidth > 0 ? std::min(n, pic_.scrollWidth) : n;
}

std::string GetEditor::shown() const {
  return buf_.substr(static_cast<std::size_t>(scroll_), static_cast<std::size_t>(width()));
}

void GetEditor::follow() {
  int w = width();
  if (w <= 0) {
    scroll_ = 0;
    return;
  }
  if (pos_ < scroll_) scroll_ = pos_;
  // Scrolls just far enough to put the cursor in the last column: position 6 in a window of 4
  // gives scroll_ 3, showing positions 3 to 6.
  if (pos_ >= scroll_ + w) scroll_ = pos_ - w + 1;
  scroll_ = std::clamp(scroll_, 0, std::max(0, static_cast<int>(buf_.size()) - w));
}

bool GetEditor::input(int i) const noexcept {
  // Out-of-range positions count as no input, so callers may probe one step past either end.
  if (i < 0 || i >= static_cast<int>(tmpl_.size())) return false;
  char t = tmpl_[static_cast<std::size_t>(i)];
  switch (kind_) {
    case Kind::Num: return t == '9' || t == '#';
    case Kind::Date: return t == '9';
    case Kind::Logic: return true;
    default: return templateInput(t);
  }
}

int GetEditor::upper(int ch) const noexcept {
  if (upperBytes_ && ch >= 0x80 && ch <= 0xFF) return upperBytes_[ch];
  return upperKey(ch);
}

// Needs an i inside the template; callers test input(i) first. The result may differ from ch, as
// capitals are made here.
int GetEditor::acceptAt(int ch, int i) const noexcept {
  char t = tmpl_[static_cast<std::size_t>(i)];
  switch (kind_) {
    case Kind::Num: return (isDigit(ch) || ch == ' ' || ch == '-' || ch == '+') ? ch : -1;
    case Kind::Date: return isDigit(ch) ? ch : -1;
    case Kind::Logic: {
      int u = upperKey(ch);
      if (t == 'Y') return (u == 'Y' || u == 'N') ? u : -1;
      return (u == 'T' || u == 'F' || u == 'Y' || u == 'N') ? u : -1;
    }
    default: break;
  }
  int c = -1;
  switch (t) {
    case '9': c = isDigit(ch) ? ch : -1; break;
    case '#': c = (isDigit(ch) || ch == ' ' || ch == '.' || ch == '+' || ch == '-') ? ch : -1; break;
    case 'A': c = isLetter(ch) ? ch : -1; break;
    case 'N': c = (isLetter(ch) || isDigit(ch)) ? ch : -1; break;
    case '!': c = upper(ch); break;
    case 'L': {
      int u = upperKey(ch);
      c = (u == 'T' || u == 'F' || u == 'Y' || u == 'N') ? u : -1;
      break;
    }
    case 'Y': {
      int u = upperKey(ch);
      c = (u == 'Y' || u == 'N') ? u : -1;
      break;
    }
    default: c = ch; break;  // X
  }
  // The picture-wide capitals come after the position's own check, so a refused key stays -1.
  if (c >= 0 && pic_.upper) c = upper(c);
  return c;
}

int GetEditor::nextInput(int from) const noexcept {
  for (int i = std::max(0, from); i < static_cast<int>(buf_.size()); ++i)
    if (input(i)) return i;
  return -1;
}

int GetEditor::prevInput(int from) const noexcept {
  for (int i = std::min(from, static_cast<int>(buf_.size()) - 1); i >= 0; --i)
    if (input(i)) return i;
  return -1;
}

GetEditor::Typed GetEditor::type(int ch, bool insert) {
  if (!editable() || ch < 32 || ch > 255) return Typed::Refused;
  // Only input positions are blanked, so the literals and the decimal point stay.
  if (fresh_ && (pic_.clearFirst || kind_ == Kind::Num)) {
    // @K (always for numbers): the first character typed replaces the value.
    for (int i = 0; i < static_cast<int>(buf_.size()); ++i)
      if (input(i)) buf_[static_cast<std::size_t>(i)] = ' ';
    pos_ = std::max(0, firstInput());
  }
  fresh_ = false;
  if (utf8_) return typeUtf8Byte(ch, insert);
  // A comma works as the point too. In a number without decimals both keys fall through and
  // acceptAt() refuses them.
  if (kind_ == Kind::Num && (ch == '.' || ch == ',') && point_ >= 0) {
    toDecimals();
    follow();
    return Typed::Accepted;
  }
  if (!input(pos_)) return Typed::Refused;
  int c = acceptAt(ch, pos_);
  if (c < 0) return Typed::Refused;
  // Copies from the right end towards the cursor, so each byte is moved before it is overwritten.
  if (insert) {
    // Shift the rest of the run right; its last character drops off.
    for (int i = runEnd(pos_); i > pos_; --i) buf_[static_cast<std::size_t>(i)] = buf_[static_cast<std::size_t>(i - 1)];
  }
  buf_[static_cast<std::size_t>(pos_)] = static_cast<char>(c);
  int next = nextInput(pos_ + 1);
  // The character is already stored; the cursor stays on it, as there is no input position further
  // on.
  if (next < 0) {
    follow();
    return Typed::Filled;
  }
  pos_ = next;
  follow();
  return Typed::Accepted;
}

// The keyboard hands a UTF-8 character over as its bytes, one key each: the
// first decides whether the character goes in (and fits the run whole);
// the rest follow it. Over-typing replaces a whole character.
GetEditor::Typed GetEditor::typeUtf8Byte(int ch, bool insert) {
  if ((ch & 0xC0) == 0x80) {
    if (pendingBytes_ == 0) return Typed::Refused;  // continues no character
    --pendingBytes_;
    if (pendingRefused_) return Typed::Refused;
  } else {
    pendingBytes_ = utf8Length(static_cast<unsigned char>(ch)) - 1;
    // Refused until proven otherwise: either early return below leaves the flag set, and the
    // character's remaining bytes are then dropped as they arrive.
    pendingRefused_ = true;
    // All bytes must fit in this run: a three-byte character at position 4 needs the run to reach
    // at least position 6.
    if (!input(pos_) || pos_ + pendingBytes_ > runEnd(pos_)) return Typed::Refused;
    const int c = acceptAt(ch, pos_);
    if (c < 0) return Typed::Refused;
    pendingRefused_ = false;
    ch = c;
    // Over-typing is a delete followed by the insert below, which copes with old and new
    // characters of different lengths. In "abc" with the cursor on b, x gives "ac " and then
    // "axc".
    if (!insert) deleteCharAt(pos_);
  }
  for (int i = runEnd(pos_); i > pos_; --i) buf_[static_cast<std::size_t>(i)] = buf_[static_cast<std::size_t>(i - 1)];
  buf_[static_cast<std::size_t>(pos_)] = static_cast<char>(ch);
  dropCutCharacter();
  const int next = nextInput(pos_ + 1);
  // A lead byte with bytes still to come never ends here, since the check above made sure of a
  // position for them.
  if (next < 0) {
    follow();
    return Typed::Filled;
  }
  pos_ = next;
  follow();
  return Typed::Accepted;
}

bool GetEditor::continuation(int i) const noexcept {
  return utf8_ && i >= 0 && i < static_cast<int>(buf_.size()) &&
         (static_cast<unsigned char>(buf_[static_cast<std::size_t>(i)]) & 0xC0) == 0x80;
}

// Expects an input position. Steps back over continuation bytes until a byte that begins a
// character, or the first input position.
int GetEditor::charStart(int p) const noexcept {
  while (continuation(p)) {
    const int q = prevInput(p - 1);
    if (q < 0) break;
    p = q;
  }
  return p;
}

int GetEditor::charLength(int p) const noexcept {
  int n = 1;
  // Stops at the end of the run, so a literal is never counted as part of a character.
  for (const int end = runEnd(p); p + n <= end && continuation(p + n);) ++n;
  return n;
}

void GetEditor::deleteCharAt(int p) {
  // The length is taken once, before the first delete shifts other bytes into p.
  for (int n = charLength(p); n > 0; --n) deleteAt(p);
}

// Inserting shifts the run's last bytes off its end: a character they cut
// goes whole, so that the field never holds part of one.
void GetEditor::dropCutCharacter() {
  const int end = runEnd(pos_);
  int s = end;
  while (s > pos_ && continuation(s)) --s;
  // s is now where the run's last character begins. It stays if all its bytes fit, or if it begins
  // at or before the cursor, where a character may still be arriving byte by byte.
  if (s <= pos_ || s + utf8Length(static_cast<unsigned char>(buf_[static_cast<std::size_t>(s)])) - 1 <= end) return;
  for (int i = s; i <= end; ++i) buf_[static_cast<std::size_t>(i)] = ' ';
}

// Moves what was typed before the point up against it, then goes to the first decimal: under
// "9999.99", "12  .  " becomes "  12.  ". Past the point it does nothing.
void GetEditor::toDecimals() {
  if (pos_ > point_) return;
  std::string digits;
  for (int i = 0; i < point_; ++i)
    if (input(i) && buf_[static_cast<std::size_t>(i)] != ' ') {
      digits += buf_[static_cast<std::size_t>(i)];
      buf_[static_cast<std::size_t>(i)] = ' ';
    }
  int k = static_cast<int>(digits.size());
  // Fills from the point leftwards, taking the collected characters from the last to the first.
  for (int i = point_ - 1; i >= 0 && k > 0; --i)
    if (input(i)) buf_[static_cast<std::size_t>(i)] = digits[static_cast<std::size_t>(--k)];
  int next = nextInput(point_ + 1);
  if (next >= 0) pos_ = next;
}

void GetEditor::left() {
  fresh_ = false;
  int p = prevInput(pos_ - 1);
  if (p >= 0) pos_ = charStart(p);
  follow();
}

void GetEditor::right() {
  fresh_ = false;
  // At the last character nextInput() gives -1, which continuation() rejects, so the loop ends and
  // the cursor stays.
  int n = nextInput(pos_ + 1);
  while (continuation(n)) n = nextInput(n + 1);
  if (n >= 0) pos_ = n;
  follow();
}

void GetEditor::home() {
  fresh_ = false;
  pos_ = std::max(0, firstInput());
  follow();
}

void GetEditor::end() {
  fresh_ = false;
  int lastFilled = -1;
  for (int i = 0; i < static_cast<int>(buf_.size()); ++i)
    if (input(i) && buf_[static_cast<std::size_t>(i)] != ' ') lastFilled = i;
  // Goes just behind the last non-blank, or to the first input of a blank field. A full field has
  // no position behind it, so the last character is used.
  int target = lastFilled < 0 ? firstInput() : nextInput(lastFilled + 1);
  if (target < 0) target = lastInput();
  pos_ = charStart(std::max(0, target));
  follow();
}

void GetEditor::wordLeft() {
  fresh_ = false;
  int p = prevInput(pos_ - 1);
  while (p >= 0 && buf_[static_cast<std::size_t>(p)] == ' ') p = prevInput(p - 1);
  // p is on the last byte of a word; walk back until the input before it is blank. From the end of
  // "ab cd " this stops at 3, the c.
  while (p >= 0) {
    int q = prevInput(p - 1);
    if (q < 0 || buf_[static_cast<std::size_t>(q)] == ' ') break;
    p = q;
  }
  pos_ = p >= 0 ? p : std::max(0, firstInput());
  follow();
}

void GetEditor::wordRight() {
  fresh_ = false;
  // Leaves the current word first, then the blanks: from 0 in "ab cd" the cursor lands on 3.
  // Without a further word it goes to the last input.
  int p = pos_;
  while (p >= 0 && buf_[static_cast<std::size_t>(p)] != ' ') p = nextInput(p + 1);
  while (p >= 0 && buf_[static_cast<std::size_t>(p)] == ' ') p = nextInput(p + 1);
  pos_ = p >= 0 ? p : std::max(0, lastInput());
  follow();
}

int GetEditor::runEnd(int p) const noexcept {
  while (input(p + 1)) ++p;
  return p;
}

// Closes the gap within p's run only and blanks the run's end: deleting the first digit of
// "12/34/56" gives "2 /34/56".
void GetEditor::deleteAt(int p) {
  if (!input(p)) return;
  const int end = runEnd(p);
  for (int i = p; i < end; ++i) buf_[static_cast<std::size_t>(i)] = buf_[static_cast<std::size_t>(i + 1)];
  buf_[static_cast<std::size_t>(end)] = ' ';
}

void GetEditor::backspace() {
  fresh_ = false;
  int p = prevInput(pos_ - 1);
  if (p < 0) return;
  // The previous input may lie across a literal, in which case the cursor moves into that run and
  // the delete happens there.
  pos_ = charStart(p);
  deleteCharAt(pos_);
  follow();
}

void GetEditor::del() {
  fresh_ = false;
  deleteCharAt(pos_);
}

void GetEditor::deleteToEnd() {
  fresh_ = false;
  // Goes on to the end of the buffer, across runs, unlike the shifting deletes.
  for (int i = pos_; i < static_cast<int>(buf_.size()); ++i)
    if (input(i)) buf_[static_cast<std::size_t>(i)] = ' ';
}

void GetEditor::deleteWordRight() {
  fresh_ = false;
  int inputs = 0;
  for (int i = pos_; i < static_cast<int>(buf_.size()); ++i) inputs += input(i) ? 1 : 0;
  // Bounds the loops: deleteAt() changes nothing on a position that is no input, and blanks
  // shifted in could otherwise be deleted forever.
  int guard = inputs;
  while (guard-- > 0 && buf_[static_cast<std::size_t>(pos_)] != ' ') deleteAt(pos_);
  auto restBlank = [&] {
    for (int i = pos_, end = runEnd(pos_); i <= end; ++i)
      if (buf_[static_cast<std::size_t>(i)] != ' ') return false;
    return true;
  };
  // Then the gap goes as well: "foo  bar" becomes "  bar" and then "bar". Once the run holds only
  // blanks there is nothing left to pull up.
  guard = inputs;
  while (guard-- > 0 && buf_[static_cast<std::size_t>(pos_)] == ' ' && !restBlank()) deleteAt(pos_);
}

void GetEditor::undo() {
  buf_ = orig_;
  pos_ = std::max(0, firstInput());
  // The field counts as untouched again, so under @K, or in a number, the next character typed
  // replaces the value.
  fresh_ = true;
  follow();
}

bool GetEditor::badDate() const { return kind_ == Kind::Date && !blankDateText(buf_) && ctod(buf_, epoch_) == 0; }

Value GetEditor::value() const {
  // Rebuilding from text could lose digits or change the width, so an unedited field gives back
  // exactly what it was loaded with.
  if (!changed()) return original_;
  switch (kind_) {
    case Kind::Char:
    case Kind::Memo: {
      std::string s;
      // Mirrors load(): literals that were only shown are taken out again, "555-123" giving
      // "555123"; otherwise they belong to the value.
      if (pic_.literalsShown) {
        for (int i = 0; i < static_cast<int>(buf_.size()); ++i)
          if (input(i)) s += buf_[static_cast<std::size_t>(i)];
      } else {
        s = buf_;
      }
      s += tail_;
      return kind_ == Kind::Memo ? Value::memo(std::move(s)) : Value::chr(std::move(s));
    }
    case Kind::Num: {
      std::string digits;
      for (int i = 0; i < static_cast<int>(buf_.size()); ++i) {
        char c = buf_[static_cast<std::size_t>(i)];
        // The point is put in by its index and other literals are skipped, so "1,234.50" under
        // "9,999.99" reads as "1234.50".
        if (i == point_) digits += '.';
        else if (input(i) && c != ' ') digits += c;
      }
      int dec = 0;
      if (point_ >= 0)
        for (int i = point_ + 1; i < static_cast<int>(tmpl_.size()); ++i) dec += input(i) ? 1 : 0;
      double x = roundDecimal(valOf(digits).num(), dec);
      // The width is the template's length before the point, separators included: "9,999.99" gives
      // width 5 with 2 decimals.
      if (ownShape_) return Value::num(x, point_ >= 0 ? point_ : static_cast<int>(tmpl_.size()), dec);
      return Value::num(x, original_.width(), original_.dec());
    }
    case Kind::Date: return Value::date(ctod(buf_, epoch_));
    case Kind::Logic: return Value::logic(buf_[0] == 'T' || buf_[0] == 'Y');
    default: return original_;
  }
}

void GetEditor::reload(const Value& v) {
  std::string keepOrig = orig_;
  Value keepOriginal = original_;
  Kind k = v.kind() == Kind::Array ? Kind::Undef : v.kind();
  // Character and memo values can replace each other, but a value of any other differing kind is
  // not loaded: kind_ is fixed, and the buffer stays as it was.
  bool textKinds = (k == Kind::Char || k == Kind::Memo) && (kind_ == Kind::Char || kind_ == Kind::Memo);
  if (k == kind_ || textKinds) {
    load(v);
  }
  // The entry state survives the load, so changed() and undo() still refer to the value the field
  // began with.
  orig_ = std::move(keepOrig);
  original_ = std::move(keepOriginal);
  int last = std::max(0, static_cast<int>(buf_.size()) - 1);
  // The new text may be shorter, so the cursor is first brought inside it, then to an input
  // position (forwards, else backwards), and last to the start of a character.
  pos_ = std::clamp(pos_, 0, last);
  if (!input(pos_)) {
    int n = nextInput(pos_);
    pos_ = n >= 0 ? n : std::max(0, prevInput(pos_));
  }
  pos_ = charStart(pos_);
  follow();
}

}  // namespace qd
