// Encoding and folding header fields.
#include "mail/header_text.h"

#include <algorithm>
#include <cstdint>

namespace qd::mail {

namespace {

constexpr std::size_t kFoldAt = 78;
constexpr std::string_view kWordStart = "=?UTF-8?Q?";
constexpr std::string_view kWordEnd = "?=";

// A piece of a field's value: folding may put a line break before a piece
// that follows a blank, never inside one.
struct Piece {
  std::string text;
  bool blankBefore = true;
};

std::string cleaned(std::string_view utf8) {
  std::string s(utf8);
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return s;
}

std::string fold(std::string_view name, const std::vector<Piece>& pieces) {
  std::string out(name);
  out += ':';
  std::size_t lineLen = out.size();
  bool lineHasValue = false;
  for (const Piece& p : pieces) {
    const std::size_t added = p.text.size() + (p.blankBefore ? 1 : 0);
    if (p.blankBefore && lineHasValue && !p.text.empty() && lineLen + added > kFoldAt) {
      out += "\r\n ";
      lineLen = 1;
    } else if (p.blankBefore) {
      out += ' ';
      ++lineLen;
    }
    out += p.text;
    lineLen += p.text.size();
    lineHasValue = true;
  }
  return out;
}

void addWords(std::vector<Piece>& pieces, std::string_view text, bool firstGlued) {
  std::size_t from = 0;
  bool first = true;
  while (from <= text.size()) {
    std::size_t end = text.find(' ', from);
    if (end == std::string_view::npos) end = text.size();
    pieces.push_back({std::string(text.substr(from, end - from)), !(first && firstGlued)});
    first = false;
    from = end + 1;
  }
}

// The length of the UTF-8 character at utf8[i]: its lead byte and the
// continuation bytes after it.
std::size_t characterLength(std::string_view utf8, std::size_t i) {
  std::size_t len = 1;
  while (i + len < utf8.size() && (static_cast<unsigned char>(utf8[i + len]) & 0xC0) == 0x80) ++len;
  return len;
}

// Whether each Q word of `words` but the last ends after a blank of the text.
bool cutOnlyAtBlanks(std::string_view words) {
  for (std::size_t end = words.find("?= "); end != std::string_view::npos; end = words.find("?= ", end + 3))
    if (end == 0 || words[end - 1] != '_') return false;
  return true;
}

// "B" encoded words, each at most `longest` characters, whole characters
// only, cut after a blank where the text has one.
std::string base64Words(std::string_view utf8, std::size_t longest) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::size_t most = (longest - kWordStart.size() - kWordEnd.size()) / 4 * 3;  // bytes a word
  std::string out;
  auto emit = [&](std::string_view bytes) {
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?B?";
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
      const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
      std::uint32_t v = 0;
      for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
      for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    out += kWordEnd;
  };
  std::size_t start = 0, i = 0, lastBlank = std::string_view::npos;
  while (i < utf8.size()) {
    const std::size_t len = characterLength(utf8, i);
    if (i + len - start > most && i > start) {
      const std::size_t cut = lastBlank != std::string_view::npos && lastBlank > start ? lastBlank + 1 : i;
      emit(utf8.substr(start, cut - start));
      start = cut;
      lastBlank = std::string_view::npos;
      continue;
    }
    if (utf8[i] == ' ') lastBlank = i;
    i += len;
  }
  if (start < utf8.size()) emit(utf8.substr(start));
  return out;
}

void addEncoded(std::vector<Piece>& pieces, std::string_view utf8, bool phrase = false) {
  std::string words = phrase ? encodedWords(utf8, 75, true) : encodedWords(utf8);
  // A name that Q words would cut inside a word (some readers show a blank
  // there) goes as B words, which hold two and a half times the Cyrillic or
  // Greek letters.
  if (phrase && !cutOnlyAtBlanks(words)) words = base64Words(utf8, 75);
  addWords(pieces, words, false);
}

bool isQSafe(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!' || c == '*' ||
         c == '+' || c == '-' || c == '/';
}

bool isAtomText(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return c == ' ' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
  });
}

}  // namespace

bool isPlainHeaderText(std::string_view text) {
  return text.find("=?") == std::string_view::npos &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::string encodedWords(std::string_view utf8, std::size_t longest, bool atBlanks) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::size_t room = longest - kWordStart.size() - kWordEnd.size();
  std::string out, word;
  auto emit = [&](std::string_view text) {
    if (!out.empty()) out += ' ';
    out += kWordStart;
    out += text;
    out += kWordEnd;
  };
  auto close = [&] {
    if (word.empty()) return;
    emit(word);
    word.clear();
  };
  // Where the word under way may be cut: after its last encoded blank.
  auto cutAtBlank = [&] {
    const std::size_t blank = word.rfind('_');
    if (!atBlanks || blank == std::string::npos || blank + 1 == word.size()) return false;
    emit(std::string_view(word).substr(0, blank + 1));
    word.erase(0, blank + 1);
    return true;
  };
  std::size_t i = 0;
  while (i < utf8.size()) {
    // One character: its lead byte and the continuation bytes after it.
    std::size_t len = 1;
    while (i + len < utf8.size() && (static_cast<unsigned char>(utf8[i + len]) & 0xC0) == 0x80) ++len;
    std::string enc;
    for (std::size_t k = 0; k < len; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + k]);
      if (c == ' ') enc += '_';
      else if (isQSafe(c)) enc += static_cast<char>(c);
      else {
        enc += '=';
        enc += kHex[c >> 4];
        enc += kHex[c & 15];
      }
    }
    if (word.size() + enc.size() > room && !(cutAtBlank() && word.size() + enc.size() <= room)) close();
    word += enc;
    i += len;
  }
  close();
  return out;
}

std::string textHeader(std::string_view name, std::string_view utf8) {
  const std::string text = cleaned(utf8);
  std::vector<Piece> pieces;
  if (isPlainHeaderText(text)) addWords(pieces, text, false);
  else addEncoded(pieces, text);
  return fold(name, pieces);
}

std::string mailboxHeader(std::string_view name, const std::vector<Mailbox>& boxes) {
  std::vector<Piece> pieces;
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    const Mailbox& box = boxes[b];
    if (b > 0) pieces.back().text += ',';
    const std::string display = cleaned(box.name);
    if (display.find_first_not_of(' ') == std::string::npos) {
      pieces.push_back({box.address, true});
      continue;
    }
    if (!isPlainHeaderText(display)) {
      addEncoded(pieces, display, true);
    } else if (isAtomText(display)) {
      addWords(pieces, display, false);
    } else {
      std::string quoted = "\"";
      for (char c : display) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
      }
      quoted += '"';
      pieces.push_back({std::move(quoted), true});
    }
    pieces.push_back({"<" + box.address + ">", true});
  }
  return fold(name, pieces);
}

}  // namespace qd::mail
