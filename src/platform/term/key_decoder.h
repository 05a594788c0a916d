// Turning the bytes a terminal sends into the platform's key codes. The
// decoder reads escape sequences by their grammar (CSI and SS3 with any
// parameters up to the final byte), so that every sequence is consumed
// whole: one it knows becomes its key (cursor, page and function keys with
// their modifiers under xterm, tmux, screen, VT220 and the Linux console;
// the keypad's application-mode keys as the characters on them), one it
// does not know is dropped, never replayed as Esc and loose letters. ESC
// and a character is Alt and that character (the runtime's Alt codes for
// letters and digits); ESC alone, with nothing after it within the escape
// delay, is Esc. A control string the terminal sends as a reply (OSC
// "ESC ]", DCS "ESC P", APC "ESC _", PM "ESC ^", SOS "ESC X", or their 8-bit
// forms) is swallowed whole, up to its ST ("ESC" and a backslash) or BEL, never typed
// in. Text arrives as UTF-8 or in the bytes of an 8-bit character
// set and becomes CP437 bytes, with the substitutes of cp437_text.h for
// characters that have none.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/code_pages.h"

namespace qd::term {

// A byte sequence some terminal sends for a key, and the key it stands for.
struct KeySequence {
  std::string bytes;
  int key;
};

// The character set of the terminal's input.
struct InputCharset {
  bool utf8 = true;
  // For an 8-bit set: the code point of each byte (bytes below 128 are ASCII).
  std::array<char32_t, 256> table{};
};

class KeyDecoder {
 public:
  // terminalKeys: the terminal's own description of its keys (terminfo);
  // a complete sequence found there takes the key named there.
  explicit KeyDecoder(std::vector<KeySequence> terminalKeys = {}, InputCharset charset = {});

  // Decodes the bytes; the keys they complete are appended to keys.
  void feed(std::string_view bytes, std::deque<int>& keys);
  // The bytes so far end inside a sequence or a character: more are due.
  bool pending() const noexcept { return state_ != State::Ground; }
  // No more bytes came within the escape delay: ESC alone is Esc, ESC O is
  // Alt-O, a sequence cut short is dropped.
  void delayOver(std::deque<int>& keys);
  // The code page of the bytes typed characters are given as (nullptr:
  // code page 437); the caller keeps it alive.
  void setTypedCodePage(const CodePage* cp) noexcept { typed_ = cp; }

 private:
  enum class State { Ground, Esc, EscEsc, Csi, Ss3, LinuxFunction, Utf8, AltUtf8, ControlString, ControlStringEsc };

  void byte(unsigned char b, std::deque<int>& keys);
  void ground(unsigned char b, std::deque<int>& keys);
  void escape(unsigned char b, std::deque<int>& keys);
  void sequence(unsigned char b, std::deque<int>& keys);
  void controlString(unsigned char b, std::deque<int>& keys);
  void complete(std::deque<int>& keys);
  void character(char32_t cp, std::deque<int>& keys);
  void utf8Lead(unsigned char b);

  std::vector<KeySequence> terminalKeys_;
  const CodePage* typed_ = nullptr;
  InputCharset charset_;
  State state_ = State::Ground;
  std::string seq_;   // the sequence so far, from its ESC
  bool alt_ = false;  // the sequence came after an extra ESC (Alt)
  char32_t utf8Code_ = 0;
  int utf8Need_ = 0;
  std::string utf8Bytes_;
};

// The platform key of a terminfo key capability's name ("kf1", "kcuu1",
// "kHOM5"...), or 0 for capabilities the decoder leaves to its grammar.
int terminfoCapabilityKey(std::string_view name) noexcept;
// The capability names terminfoCapabilityKey knows.
std::vector<std::string> terminfoKeyCapabilities();

}  // namespace qd::term
