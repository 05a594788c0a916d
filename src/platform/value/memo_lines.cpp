// MLCOUNT / MEMOLINE line breaking (see memo_lines.h).
#include "platform/value/memo_lines.h"

namespace qd {
namespace {

// Breaks memo text into lines in one pass, filling a current line and pushing it at a break or
// when the next character would not fit. Both entry points first bring the layout into range. The
// tab size is raised to 1 last, because a line length of 1 has just lowered it to 0, and it is
// later used as a divisor.
MemoLayout sane(MemoLayout l) {
  if (l.lineLength < 1) l.lineLength = 1;
  if (l.lineLength > 65535) l.lineLength = 65535;
  if (l.tabSize >= l.lineLength) l.tabSize = l.lineLength - 1;
  if (l.tabSize < 1) l.tabSize = 1;
  return l;
}

}  // namespace

std::vector<std::string> memoLines(std::string_view text, MemoLayout layout) {
  layout = sane(layout);
  const std::size_t len = static_cast<std::size_t>(layout.lineLength);
  const std::size_t tab = static_cast<std::size_t>(layout.tabSize);
  std::vector<std::string> lines;
  std::string cur;
  std::size_t i = 0, n = text.size();
  while (i < n) {
    char c = text[i];
    char next = i + 1 < n ? text[i + 1] : '\0';
    if ((c == '\r' && next == '\n') || c == '\n') {
      lines.push_back(std::move(cur));
      cur.clear();
      i += c == '\r' ? 2 : 1;
      continue;
    }
    if (c == '\x8D' && next == '\n') {
      if (!layout.wrap) {
        lines.push_back(std::move(cur));
        cur.clear();
      }
      i += 2;
      continue;
    }
    // With tab size 4 and 5 characters on the line, a TAB takes 3 blanks, up to column 8.
    std::size_t w = c == '\t' ? tab - cur.size() % tab : 1;
    if (cur.size() + w > len && !cur.empty()) {
      if (!layout.wrap) {
        lines.push_back(std::move(cur));
        cur.clear();
      } else if (c == ' ') {
        lines.push_back(std::move(cur));
        cur.clear();
        ++i;
        continue;
      } else {
        // At length 5, "ab cdef" overflows at "e": "ab " is pushed, keeping its blank, and "cd"
        // starts the next line.
        std::size_t blank = cur.find_last_of(' ');
        if (blank != std::string::npos && blank > 0) {
          std::string rest = cur.substr(blank + 1);
          cur.resize(blank + 1);
          lines.push_back(std::move(cur));
          cur = std::move(rest);
        } else {
          lines.push_back(std::move(cur));
          cur.clear();
        }
      }
      continue;  // place c again on the new line
    }
    if (c == '\t') cur.append(w, ' ');
    else cur.push_back(c);
    ++i;
  }
  if (!cur.empty()) lines.push_back(std::move(cur));
  return lines;
}

std::string memoline(std::string_view text, long n, MemoLayout layout) {
  // The padding below needs the corrected length, not the caller's.
  layout = sane(layout);
  std::vector<std::string> lines = memoLines(text, layout);
  const std::size_t len = static_cast<std::size_t>(layout.lineLength);
  if (n < 1) n = 1;
  std::size_t k = static_cast<std::size_t>(n);
  if (k > lines.size() + 1) return {};
  std::string s = k <= lines.size() ? lines[k - 1] : std::string();
  if (s.size() < len) s.append(len - s.size(), ' ');
  return s;
}

}  // namespace qd
