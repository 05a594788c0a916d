// The colour setting: parsing of "fg/bg" pairs into attribute bytes and the
// five slots of the setting text.
#include "platform/console/colors.h"

#include "platform/value/text.h"

#include <cctype>

namespace qd {
namespace {

constexpr const char* kDefaultSlots[5] = {"W/N", "N/W", "N/N", "N/N", "N/W"};

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// One side of a pair: colour letters OR-ed together (so RB = BR), or a
// number 0-15. Also notes the marks that act on the whole pair.
struct Side {
  int colour = 0;
  bool inverse = false;  // I
  bool blank = false;    // X
};

bool parseSide(std::string_view s, Side& side, bool& bright, bool& blink) {
  int number = -1;
  for (char raw : s) {
    const char c = upperChar(raw);
    switch (c) {
      case 'N': break;
      case 'B': side.colour |= 1; break;
      case 'G': side.colour |= 2; break;
      case 'R': side.colour |= 4; break;
      case 'W': side.colour |= 7; break;
      case 'U': side.colour |= 1; break;  // underline: blue on a colour screen
      case 'I': side.inverse = true; break;
      case 'X': side.blank = true; break;
      case '+': bright = true; break;
      case '*': blink = true; break;
      case ' ': break;
      default:
        if (c >= '0' && c <= '9') {
          number = (number < 0 ? 0 : number * 10) + (c - '0');
          if (number > 15) return false;
          break;
        }
        return false;
    }
  }
  if (number >= 0) side.colour |= number;
  return true;
}

}  // namespace

bool ColorSetting::parsePair(std::string_view pair, std::uint8_t& attr) {
  pair = trim(pair);
  if (pair.empty()) return false;
  std::string_view fgText = pair, bgText;
  if (auto slash = pair.find('/'); slash != std::string_view::npos) {
    fgText = pair.substr(0, slash);
    bgText = pair.substr(slash + 1);
    if (bgText.find('/') != std::string_view::npos) return false;
  }
  Side fg, bg;
  bool bright = false, blink = false;
  if (!parseSide(fgText, fg, bright, blink) || !parseSide(bgText, bg, bright, blink)) return false;
  int f = fg.colour, b = bg.colour & 7;
  if (fg.inverse || bg.inverse) {
    f = 0;
    b = 7;
  }
  if (fg.blank || bg.blank) f = b;
  if (bright) f |= 8;
  attr = static_cast<std::uint8_t>((b << 4) | (f & 15) | (blink ? 0x80 : 0));
  return true;
}

ColorSetting::ColorSetting() { set(""); }

std::string ColorSetting::set(std::string_view spec) {
  std::string previous = text();
  spec = trim(spec);
  if (spec.empty()) {  // SET COLOR TO with nothing: the default colours
    for (std::size_t i = 0; i < 5; ++i) {
      texts_[i] = kDefaultSlots[i];
      parsePair(texts_[i], attrs_[i]);
    }
    return previous;
  }
  std::size_t slot = 0;
  while (slot < 5) {
    auto comma = spec.find(',');
    std::string_view entry = trim(spec.substr(0, comma));
    std::uint8_t a = 0;
    // An empty entry, and one that is not a colour pair, leave the slot alone.
    if (!entry.empty() && parsePair(entry, a)) {
      texts_[slot] = std::string(entry);
      attrs_[slot] = a;
    }
    ++slot;
    if (comma == std::string_view::npos) break;
    spec.remove_prefix(comma + 1);
  }
  return previous;
}

std::string ColorSetting::text() const {
  std::string out;
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    if (i) out.push_back(',');
    out += texts_[i];
  }
  return out;
}

}  // namespace qd
