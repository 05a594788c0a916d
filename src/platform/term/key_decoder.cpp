// The key decoder's state machine and its tables: CSI/SS3 sequences by final
// byte and parameters, the keypad, Alt with letters and digits, text.
#include "platform/term/key_decoder.h"

#include <algorithm>
#include <charconv>

#include "platform/console/keys.h"
#include "platform/core/cp437.h"
#include "platform/core/cp437_text.h"
#include "platform/value/text.h"

namespace qd::term {
namespace {

constexpr unsigned char kEsc = 0x1B;
// A sequence longer than this is still read to its end, but not kept.
constexpr std::size_t kMaxKept = 64;

// xterm's modifier parameter less one: these bits.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// Alt-A..Alt-Z and Alt-0..Alt-9 in the runtime's numbering.
constexpr int kAltLetters[26] = {286, 304, 302, 288, 274, 289, 290, 291, 279, 292, 293, 294, 306,
                                 305, 280, 281, 272, 275, 287, 276, 278, 303, 273, 301, 277, 300};
constexpr int kAltDigits[10] = {385, 376, 377, 378, 379, 380, 381, 382, 383, 384};

int altKey(unsigned char b) noexcept {
  if (b >= 'a' && b <= 'z') return kAltLetters[b - 'a'];
  if (b >= 'A' && b <= 'Z') return kAltLetters[b - 'A'];
  if (b >= '0' && b <= '9') return kAltDigits[b - '0'];
  if (b == '\t') return key::ShiftTab;  // the Linux console's back-tab
  return 0;                             // Alt-Backspace, Alt-Enter, Alt with punctuation: no key
}

// F1..F12 (n = 1..12) with modifier bits.
int functionKey(int n, int mods) noexcept {
  if (n == 11 || n == 12) return mods == 0 ? (n == 11 ? key::F11 : key::F12) : 0;
  if (n < 1 || n > 10) return 0;
  const int plain = n == 1 ? key::F1 : 1 - n;
  switch (mods) {
    case 0: return plain;
    case kShift: return -10 - (n - 1);
    case kCtrl: return -20 - (n - 1);
    case kAlt: return -30 - (n - 1);
    default: return 0;
  }
}

// Cursor and editing keys with modifier bits: only Ctrl has codes of its own.
enum class Nav { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del };
int navKey(Nav k, int mods) noexcept {
  if (mods == 0) {
    switch (k) {
      case Nav::Up: return key::Up;
      case Nav::Down: return key::Down;
      case Nav::Left: return key::Left;
      case Nav::Right: return key::Right;
      case Nav::Home: return key::Home;
      case Nav::End: return key::End;
      case Nav::PgUp: return key::PgUp;
      case Nav::PgDn: return key::PgDn;
      case Nav::Ins: return key::Ins;
      case Nav::Del: return key::Del;
    }
  }
  if (mods == kCtrl) {
    switch (k) {
      case Nav::Left: return key::CtrlLeft;
      case Nav::Right: return key::CtrlRight;
      case Nav::Home: return key::CtrlHome;
      case Nav::End: return key::CtrlEnd;
      case Nav::PgUp: return key::CtrlPgUp;
      case Nav::PgDn: return key::CtrlPgDn;
      default: return 0;
    }
  }
  return 0;
}

// The numeric parameters of a sequence ("1;5" gives 1, 5); a missing one is -1.
std::vector<int> parameters(std::string_view p) {
  std::vector<int> out;
  std::size_t i = 0;
  while (true) {
    std::size_t j = p.find(';', i);
    std::string_view part = p.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
    part = part.substr(0, part.find(':'));  // sub-parameters are not used
    int v = -1;
    if (!part.empty()) {
      auto r = std::from_chars(part.data(), part.data() + part.size(), v);
      if (r.ec != std::errc() || r.ptr != part.data() + part.size()) v = -1;
    }
    out.push_back(v);
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  return out;
}

// xterm's modifier parameter (2 Shift, 3 Alt, 5 Ctrl...) as bits; -1 when it is no such number.
int modifierBits(int param) noexcept {
  if (param < 0 || param == 1) return 0;
  if (param > 16) return -1;
  return (param - 1) & (kShift | kAlt | kCtrl | 8);
}

// The key of a letter-final sequence (CSI or SS3 with the letter last).
int letterKey(unsigned char final, int mods) noexcept {
  switch (final) {
    case 'A': return navKey(Nav::Up, mods);
    case 'B': return navKey(Nav::Down, mods);
    case 'C': return navKey(Nav::Right, mods);
    case 'D': return navKey(Nav::Left, mods);
    case 'H': return navKey(Nav::Home, mods);
    case 'F': return navKey(Nav::End, mods);
    case 'P': return functionKey(1, mods);
    case 'Q': return functionKey(2, mods);
    case 'R': return functionKey(3, mods);
    case 'S': return functionKey(4, mods);
    default: return 0;
  }
}

// CSI n ~ (and rxvt's n ^ for Ctrl, n $ for Shift).
int tildeKey(int n, int mods) noexcept {
  switch (n) {
    case 1:
    case 7: return navKey(Nav::Home, mods);
    case 4:
    case 8: return navKey(Nav::End, mods);
    case 2: return navKey(Nav::Ins, mods);
    case 3: return navKey(Nav::Del, mods);
    case 5: return navKey(Nav::PgUp, mods);
    case 6: return navKey(Nav::PgDn, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return functionKey(n - 10, mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return functionKey(n - 11, mods);
    case 23:
    case 24: return functionKey(n - 12, mods);
    default: return 0;  // F13 and up, Menu, paste brackets...
  }
}

int csiKey(std::string_view params, unsigned char final) {
  if (!params.empty() && params.front() >= '<' && params.front() <= '?') return 0;  // private: mouse, replies
  std::vector<int> p = parameters(params);
  const int mods = modifierBits(p.size() > 1 ? p[1] : -1);
  if (mods < 0) return 0;
  switch (final) {
    case '~': return tildeKey(p[0], mods);
    case '^': return mods == 0 ? tildeKey(p[0], kCtrl) : 0;
    case '$': return mods == 0 ? tildeKey(p[0], kShift) : 0;
    case 'Z': return key::ShiftTab;
    default:
      // CSI A / CSI 1;5A; a first parameter other than 1 is not a key.
      if (p[0] > 1) return 0;
      return letterKey(final, mods);
  }
}

// SS3: cursor and function keys, and the keypad in application mode.
int ss3Key(std::string_view params, unsigned char final) {
  int mods = 0;
  if (!params.empty()) {
    std::vector<int> p = parameters(params);
    mods = modifierBits(p.back());
    if (mods < 0) return 0;
  }
  if (final >= 'p' && final <= 'y') return mods == 0 ? '0' + (final - 'p') : 0;
  if (mods == 0) {
    switch (final) {
      case 'M': return key::Enter;
      case 'j': return '*';
      case 'k': return '+';
      case 'l': return ',';
      case 'm': return '-';
      case 'n': return '.';
      case 'o': return '/';
      case 'X': return '=';
      case 'I': return key::Tab;
      case ' ': return ' ';
      case 'c': return key::CtrlRight;  // rxvt's Ctrl-arrows
      case 'd': return key::CtrlLeft;
      default: break;
    }
  }
  return letterKey(final, mods);
}

bool utf8Continuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

// The second byte of ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM) and
// ESC X (SOS): a control string follows, up to ST or BEL. (ESC P and ESC X
// would otherwise be Alt-P and Alt-X, which no screen of the program uses.)
bool startsControlString(unsigned char b) noexcept { return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X'; }
// The same introducers as single C1 code points of an 8-bit set.
bool c1StartsControlString(char32_t cp) noexcept {
  return cp == 0x90 || cp == 0x98 || cp == 0x9D || cp == 0x9E || cp == 0x9F;
}
constexpr unsigned char kBel = 0x07, kCan = 0x18, kSub = 0x1A;

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminalKeys, InputCharset charset)
    : terminalKeys_(std::move(terminalKeys)), charset_(charset) {}

void KeyDecoder::feed(std::string_view bytes, std::deque<int>& keys) {
  for (const unsigned char b : textBytes(bytes)) byte(b, keys);
}

void KeyDecoder::byte(unsigned char b, std::deque<int>& keys) {
  switch (state_) {
    case State::Ground: ground(b, keys); return;
    case State::Esc:
    case State::EscEsc: escape(b, keys); return;
    case State::Csi:
    case State::Ss3:
    case State::LinuxFunction: sequence(b, keys); return;
    case State::ControlString:
    case State::ControlStringEsc: controlString(b, keys); return;
    case State::Utf8:
      if (utf8Continuation(b)) {
        utf8Bytes_.push_back(static_cast<char>(b));
        utf8Code_ = (utf8Code_ << 6) | (b & 0x3F);
        if (--utf8Need_ == 0) {
          state_ = State::Ground;
          const bool overlong = (utf8Bytes_.size() == 2 && utf8Code_ < 0x80) ||
                                (utf8Bytes_.size() == 3 && utf8Code_ < 0x800) ||
                                (utf8Bytes_.size() == 4 && utf8Code_ < 0x10000);
          if (!overlong && utf8Code_ <= 0x10FFFF) {
            character(utf8Code_, keys);
          } else {
            for (const unsigned char c : textBytes(utf8Bytes_)) character(windows1252ToUnicode(c), keys);
          }
        }
        return;
      }
      // Not UTF-8 after all (a Latin-1 terminal): each byte as the character it is there.
      state_ = State::Ground;
      for (const unsigned char c : textBytes(utf8Bytes_)) character(windows1252ToUnicode(c), keys);
      ground(b, keys);
      return;
    case State::AltUtf8:
      if (utf8Continuation(b)) return;  // Alt with a non-ASCII character: no key
      state_ = State::Ground;
      ground(b, keys);
      return;
  }
}

void KeyDecoder::utf8Lead(unsigned char b) {
  utf8Bytes_.assign(1, static_cast<char>(b));
  if ((b & 0xE0) == 0xC0) {
    utf8Need_ = 1;
    utf8Code_ = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    utf8Need_ = 2;
    utf8Code_ = b & 0x0F;
  } else {
    utf8Need_ = 3;
    utf8Code_ = b & 0x07;
  }
}

void KeyDecoder::ground(unsigned char b, std::deque<int>& keys) {
  if (b == kEsc) {
    state_ = State::Esc;
    seq_.assign(1, static_cast<char>(b));
    alt_ = false;
    return;
  }
  if (b < 0x80) {
    character(b, keys);
    return;
  }
  if (!charset_.utf8) {
    const char32_t cp = charset_.table[b];
    if (c1StartsControlString(cp)) {
      state_ = State::ControlString;
      return;
    }
    if (cp == 0x9B || cp == 0x8F) {  // CSI and SS3 as single C1 bytes
      state_ = cp == 0x9B ? State::Csi : State::Ss3;
      seq_ = cp == 0x9B ? "\x1b[" : "\x1bO";
      alt_ = false;
      return;
    }
    if (cp != 0) character(cp, keys);
    return;
  }
  if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::Utf8;
    utf8Lead(b);
    return;
  }
  character(windows1252ToUnicode(b), keys);  // a byte that starts no UTF-8 character
}

void KeyDecoder::escape(unsigned char b, std::deque<int>& keys) {
  const bool second = state_ == State::EscEsc;
  if (b == '[' || b == 'O') {
    state_ = b == '[' ? State::Csi : State::Ss3;
    seq_ = std::string("\x1b") + static_cast<char>(b);
    alt_ = second;  // ESC ESC [ ...: Alt with a cursor or function key
    return;
  }
  if (second) {
    // ESC ESC and something that starts no sequence: Esc, then the second ESC anew.
    keys.push_back(key::Esc);
    state_ = State::Esc;
    escape(b, keys);
    return;
  }
  if (b == kEsc) {
    state_ = State::EscEsc;
    return;
  }
  if (startsControlString(b)) {
    state_ = State::ControlString;
    return;
  }
  state_ = State::Ground;
  if (b >= 0x80 && charset_.utf8 && b >= 0xC2 && b <= 0xF4) {
    state_ = State::AltUtf8;
    return;
  }
  if (const int k = altKey(b)) keys.push_back(k);
}

void KeyDecoder::sequence(unsigned char b, std::deque<int>& keys) {
  if (state_ == State::LinuxFunction) {
    // ESC [ [ A .. E: the Linux console's F1-F5.
    seq_.push_back(static_cast<char>(b));
    complete(keys);
    return;
  }
  if (state_ == State::Csi && seq_.size() == 2 && b == '[') {
    seq_.push_back('[');
    state_ = State::LinuxFunction;
    return;
  }
  const bool param = b >= 0x30 && b <= 0x3F;
  const bool intermediate = b >= 0x20 && b <= 0x2F;
  const bool final = b >= 0x40 && b <= 0x7E;
  // rxvt ends Shift-modified keys with "$", which the grammar calls an
  // intermediate byte; right after digits it is taken as the final one.
  const bool rxvtFinal =
      state_ == State::Csi && b == '$' && seq_.size() > 2 && seq_.back() >= '0' && seq_.back() <= '9';
  if (final || rxvtFinal || (state_ == State::Ss3 && b == ' ')) {
    if (seq_.size() < kMaxKept) seq_.push_back(static_cast<char>(b));
    complete(keys);
    return;
  }
  if (param || intermediate) {
    if (seq_.size() < kMaxKept) seq_.push_back(static_cast<char>(b));
    return;
  }
  // A control or non-ASCII byte cuts the sequence off: it is dropped, and
  // the byte is read afresh (ESC starts the next sequence).
  state_ = State::Ground;
  ground(b, keys);
}

// Inside a control string: everything up to BEL or ST is dropped. ESC and
// anything but a backslash cuts the string off and starts a sequence; CAN and SUB
// cancel it, as terminals do.
void KeyDecoder::controlString(unsigned char b, std::deque<int>& keys) {
  if (state_ == State::ControlStringEsc) {
    if (b == '\\') {
      state_ = State::Ground;
      return;
    }
    state_ = State::Esc;
    seq_.assign(1, static_cast<char>(kEsc));
    alt_ = false;
    escape(b, keys);
    return;
  }
  if (b == kEsc) {
    state_ = State::ControlStringEsc;
    return;
  }
  if (b == kBel || b == kCan || b == kSub) state_ = State::Ground;
  else if (!charset_.utf8 && charset_.table[b] == 0x9C) state_ = State::Ground;  // ST as one C1 byte
}

void KeyDecoder::complete(std::deque<int>& keys) {
  state_ = State::Ground;
  int k = 0;
  auto known =
      std::find_if(terminalKeys_.begin(), terminalKeys_.end(), [&](const KeySequence& s) { return s.bytes == seq_; });
  if (known != terminalKeys_.end()) {
    k = known->key;
  } else if (seq_.size() >= 3 && seq_.size() < kMaxKept) {
    const unsigned char final = static_cast<unsigned char>(seq_.back());
    const std::string_view params = std::string_view(seq_).substr(2, seq_.size() - 3);
    if (seq_[1] == '[' && seq_[2] == '[' && seq_.size() == 4) {
      k = final >= 'A' && final <= 'E' ? functionKey(final - 'A' + 1, 0) : 0;
    } else {
      k = seq_[1] == '[' ? csiKey(params, final) : ss3Key(params, final);
    }
  }
  if (alt_) {
    // Alt with a key sent as ESC and the key's sequence: only Alt-F1..F10 have codes.
    const int fn[] = {key::F1, key::F2, key::F3, key::F4, key::F5, key::F6, key::F7, key::F8, key::F9, key::F10};
    auto it = std::find(std::begin(fn), std::end(fn), k);
    k = it != std::end(fn) ? -30 - static_cast<int>(it - std::begin(fn)) : 0;
  }
  if (k != 0) keys.push_back(k);
}

void KeyDecoder::delayOver(std::deque<int>& keys) {
  switch (state_) {
    case State::Ground: return;
    case State::Esc: keys.push_back(key::Esc); break;
    case State::EscEsc:
      keys.push_back(key::Esc);
      keys.push_back(key::Esc);
      break;
    case State::Csi:
    case State::Ss3:
      // ESC O alone is Alt-O (ESC [ alone, Alt-[, has no code); a sequence cut short is dropped.
      if (seq_ == "\x1bO" && !alt_) keys.push_back(altKey('O'));
      break;
    case State::LinuxFunction:
    case State::AltUtf8: break;
    // A control string that stops coming is given up: what comes later is
    // typed again. An ESC it ended with was the Esc key.
    case State::ControlString: break;
    case State::ControlStringEsc: keys.push_back(key::Esc); break;
    case State::Utf8:
      for (const unsigned char c : textBytes(utf8Bytes_)) character(windows1252ToUnicode(c), keys);
      break;
  }
  state_ = State::Ground;
}

void KeyDecoder::character(char32_t cp, std::deque<int>& keys) {
  if (cp == 0x7F) {
    keys.push_back(key::Backspace);
    return;
  }
  if (cp == 0) return;  // Ctrl-Space: no key of the platform
  if (cp < 0x80) {
    keys.push_back(static_cast<int>(cp));
    return;
  }
  if (cp < 0xA0) return;  // C1 control codes of an 8-bit set
  std::string text;
  if (typed_ && typed_->isUtf8()) {
    appendUtf8(text, cp);
  } else if (typed_ && !typed_->isCp437()) {
    if (const int b = typed_->byteOf(cp); b >= 0) {
      text.push_back(static_cast<char>(b));
    } else {  // the substitute where it is ASCII ("EUR", "e"), else "?"
      const std::string_view sub = cp437Substitute(cp);
      bool ascii = true;
      for (const unsigned char c : textBytes(sub)) ascii = ascii && c < 0x80;
      text = ascii ? std::string(sub) : std::string("?");
    }
  } else {
    appendCp437Text(text, cp);
  }
  for (const unsigned char c : textBytes(text)) keys.push_back(c);
}

namespace {
struct CapabilityKey {
  const char* name;
  int key;
};
constexpr CapabilityKey kCapabilityKeys[] = {
    {"kcuu1", key::Up},       {"kcud1", key::Down},      {"kcub1", key::Left},     {"kcuf1", key::Right},
    {"khome", key::Home},     {"kend", key::End},        {"kpp", key::PgUp},       {"knp", key::PgDn},
    {"kich1", key::Ins},      {"kdch1", key::Del},       {"kcbt", key::ShiftTab},  {"kent", key::Enter},
    {"kf1", key::F1},         {"kf2", key::F2},          {"kf3", key::F3},         {"kf4", key::F4},
    {"kf5", key::F5},         {"kf6", key::F6},          {"kf7", key::F7},         {"kf8", key::F8},
    {"kf9", key::F9},         {"kf10", key::F10},        {"kf11", key::F11},       {"kf12", key::F12},
    {"kHOM5", key::CtrlHome}, {"kEND5", key::CtrlEnd},   {"kPRV5", key::CtrlPgUp}, {"kNXT5", key::CtrlPgDn},
    {"kLFT5", key::CtrlLeft}, {"kRIT5", key::CtrlRight},
};
}  // namespace

int terminfoCapabilityKey(std::string_view name) noexcept {
  for (const CapabilityKey& c : kCapabilityKeys)
    if (name == c.name) return c.key;
  return 0;
}

std::vector<std::string> terminfoKeyCapabilities() {
  std::vector<std::string> names;
  for (const CapabilityKey& c : kCapabilityKeys) names.emplace_back(c.name);
  return names;
}

}  // namespace qd::term
