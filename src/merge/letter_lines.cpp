// The letter line breaker. One pass over the text: each line is walked once
// up to the byte that would pass the width, and the line is then cut at the
// last break point (a blank, a tab, or a soft line end after a word).
#include "merge/letter_lines.h"

#include <cstddef>

namespace qd {
namespace {

constexpr char kBlank = ' ';
constexpr char kTab = '\t';
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kSoftCr = '\x8D';  // 141
constexpr int kTabSize = 4;

bool isBlankOrTab(char c) { return c == kBlank || c == kTab; }

struct Text {
  std::string_view s;
  bool hardEnd(std::size_t p) const { return p + 1 < s.size() && s[p] == kCr && s[p + 1] == kLf; }
  bool softEnd(std::size_t p) const { return p + 1 < s.size() && s[p] == kSoftCr && s[p + 1] == kLf; }
  // A soft line end shows as one blank only right after a word.
  bool softEndShows(std::size_t p, std::size_t lineStart) const { return p > lineStart && !isBlankOrTab(s[p - 1]); }
};

// The line [start, end) as shown, filled to width.
std::string shown(const Text& t, std::size_t start, std::size_t end, int width) {
  std::string out;
  out.reserve(static_cast<std::size_t>(width));
  for (std::size_t p = start; p < end; ++p) {
    char c = t.s[p];
    if (c == kTab) {
      out.append(kTabSize - out.size() % kTabSize, kBlank);
    } else if (t.softEnd(p)) {
      if (t.softEndShows(p, start)) out.push_back(kBlank);
      ++p;  // its line feed
    } else {
      out.push_back(c);
    }
  }
  if (out.size() < static_cast<std::size_t>(width)) out.resize(static_cast<std::size_t>(width), kBlank);
  return out;
}

}  // namespace

std::vector<std::string> letterLines(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width < kMinLetterWidth || width > kMaxLetterWidth) return lines;
  const Text t{text};
  const std::size_t n = text.size();
  std::size_t start = 0;
  while (start < n) {
    std::size_t p = start;
    int col = 0;
    std::size_t breakAt = std::string_view::npos;  // last break point
    std::size_t end = n, next = n;
    while (p < n) {
      if (t.hardEnd(p)) {
        end = p;
        next = p + 2;
        break;
      }
      const bool soft = t.softEnd(p);
      int cost;
      if (text[p] == kTab) cost = kTabSize - col % kTabSize;
      else if (soft) cost = t.softEndShows(p, start) ? 1 : 0;
      else cost = 1;
      if (p > start && (isBlankOrTab(text[p]) || (soft && t.softEndShows(p, start)))) breakAt = p;
      if (col + cost > width) {
        if (breakAt == std::string_view::npos) {  // a word longer than the line
          end = next = p;
          break;
        }
        end = next = breakAt;
        if (text[next] == kBlank) ++next;  // the blank is taken up
        if (t.softEnd(next)) next += 2;    // and a soft line end there or after it
        break;
      }
      col += cost;
      p += soft ? 2 : 1;
    }
    lines.push_back(shown(t, start, end, width));
    start = next;
  }
  return lines;
}

}  // namespace qd
