// The memo editor's text: paragraphs, wrapping, positions and edits.
#include "platform/ui/memo_document.h"

#include <algorithm>

namespace qd {

namespace {
// Splits a text into paragraphs and keeps for each one its characters and the offsets where its
// display lines start. A position is a paragraph and a byte offset, and lines and columns are
// worked out from the start offsets. For that reason an edit that changes a paragraph's characters
// ends in rewrap(), which brings the offsets up to date before they are read again. text() goes
// the other way and writes the breaks back, using the same soft return that the constructor drops.
constexpr char kSoftReturn = static_cast<char>(141);
}

MemoDocument::MemoDocument(std::string_view text, int lineLength, int tabSize) : len_(std::max(1, lineLength)) {
  if (tabSize < 1) tabSize = 1;
  if (tabSize >= len_) tabSize = std::max(1, len_ - 1);
  // There is at least one paragraph even for an empty text, which end() and lastLine() depend on.
  // A text ending in CR LF likewise gets an empty last paragraph.
  paras_.emplace_back();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      paras_.emplace_back();
      ++i;
    } else if (c == kSoftReturn && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;  // a soft return: the text flows on
    } else if (c == '\n') {
      paras_.emplace_back();
    } else if (c == '\t') {
      std::string& t = paras_.back().text;
      // Tab stops count from the start of the paragraph: with tab size 4, a tab after 6 characters
      // adds 2 blanks, and one after 8 adds 4.
      t.append(static_cast<std::size_t>(tabSize - static_cast<int>(t.size()) % tabSize), ' ');
    } else {
      paras_.back().text += c;
    }
  }
  for (int p = 0; p < paragraphCount(); ++p) rewrap(p, 0);
}

// The paragraphs' characters stay as they are, and with them the positions; only the line starts
// are worked out again.
void MemoDocument::setWrap(bool on) {
  if (on == wrap_) return;
  wrap_ = on;
  for (int p = 0; p < paragraphCount(); ++p) rewrap(p, 0);
}

void MemoDocument::rewrap(int par, int fromOffset) {
  Para& para = paras_[static_cast<std::size_t>(par)];
  const std::string& s = para.text;
  // Lines before the one ahead of the change keep their breaks: an edit can
  // pull a word back onto the previous line, never further.
  auto it = std::upper_bound(para.starts.begin(), para.starts.end(), fromOffset);
  // With starts {0, 10, 20, 30} and a change at 25, the changed line starts at 20; two entries are
  // kept and wrapping resumes from 10. At least the leading 0 is kept.
  std::size_t keep = static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, (it - para.starts.begin()) - 1));
  para.starts.resize(keep);
  if (!wrap_) {
    para.starts.assign(1, 0);
    return;
  }
  const int n = static_cast<int>(s.size());
  int i = para.starts.back();
  // A rest of exactly len_ characters still fits on one line. Each round moves next beyond i, so
  // the loop ends.
  while (n - i > len_) {
    int next;
    // At length 5, "hello world" has its blank at offset 5, so the next line starts at 6 and the
    // first holds 6 characters. "ab cdefgh" breaks after the blank at 2, giving 3, and "abcdefgh"
    // is cut at 5.
    if (s[static_cast<std::size_t>(i + len_)] == ' ') {
      next = i + len_ + 1;
    } else {
      int j = i + len_ - 1;
      while (j > i && s[static_cast<std::size_t>(j)] != ' ') --j;
      next = j > i ? j + 1 : i + len_;
    }
    para.starts.push_back(next);
    i = next;
  }
}

int MemoDocument::lineEnd(int p, int l) const noexcept {
  const Para& para = paras_[static_cast<std::size_t>(p)];
  if (l + 1 < static_cast<int>(para.starts.size())) return para.starts[static_cast<std::size_t>(l + 1)];
  return static_cast<int>(para.text.size());
}

std::string_view MemoDocument::lineText(LineRef r) const noexcept {
  int a = lineStart(r.par, r.line), b = lineEnd(r.par, r.line);
  return std::string_view(paragraph(r.par)).substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
}

MemoDocument::LineRef MemoDocument::lineOf(Pos p) const noexcept {
  const auto& starts = paras_[static_cast<std::size_t>(p.par)].starts;
  auto it = std::upper_bound(starts.begin(), starts.end(), p.off);
  return {p.par, static_cast<int>(it - starts.begin()) - 1};
}

MemoDocument::Pos MemoDocument::posAt(LineRef r, int col) const noexcept {
  int a = lineStart(r.par, r.line), b = lineEnd(r.par, r.line);
  bool last = r.line + 1 >= lineCount(r.par);
  int maxOff = last ? b : b - 1;  // a wrapped line's end is the next line's start
  return {r.par, std::clamp(a + std::max(0, col), a, std::max(a, maxOff))};
}

int MemoDocument::lineNumber(LineRef r) const noexcept {
  int n = 0;
  for (int p = 0; p < r.par; ++p) n += lineCount(p);
  return n + r.line + 1;
}

bool MemoDocument::nextLine(LineRef& r) const noexcept {
  if (r.line + 1 < lineCount(r.par)) {
    ++r.line;
    return true;
  }
  if (r.par + 1 < paragraphCount()) {
    ++r.par;
    r.line = 0;
    return true;
  }
  return false;
}

bool MemoDocument::prevLine(LineRef& r) const noexcept {
  if (r.line > 0) {
    --r.line;
    return true;
  }
  if (r.par > 0) {
    --r.par;
    r.line = lineCount(r.par) - 1;
    return true;
  }
  return false;
}

MemoDocument::LineRef MemoDocument::lastLine() const noexcept {
  int p = paragraphCount() - 1;
  return {p, lineCount(p) - 1};
}

MemoDocument::Pos MemoDocument::end() const noexcept {
  int p = paragraphCount() - 1;
  return {p, static_cast<int>(paragraph(p).size())};
}

MemoDocument::Pos MemoDocument::insert(Pos p, std::string_view bytes) {
  paras_[static_cast<std::size_t>(p.par)].text.insert(static_cast<std::size_t>(p.off), bytes);
  rewrap(p.par, p.off);
  return {p.par, p.off + static_cast<int>(bytes.size())};
}

MemoDocument::Pos MemoDocument::overwrite(Pos p, char c) {
  std::string& t = paras_[static_cast<std::size_t>(p.par)].text;
  // At the end of a paragraph there is nothing to replace, so the character is added and the hard
  // return stays.
  if (p.off >= static_cast<int>(t.size())) return insert(p, std::string_view(&c, 1));
  t[static_cast<std::size_t>(p.off)] = c;
  rewrap(p.par, p.off);
  return {p.par, p.off + 1};
}

MemoDocument::Pos MemoDocument::split(Pos p) {
  Para tail;
  std::string& t = paras_[static_cast<std::size_t>(p.par)].text;
  // The tail is copied before the text is cut. After the insert below, t may refer to moved
  // storage and must not be used.
  tail.text = t.substr(static_cast<std::size_t>(p.off));
  t.resize(static_cast<std::size_t>(p.off));
  paras_.insert(paras_.begin() + p.par + 1, std::move(tail));
  rewrap(p.par, p.off);
  rewrap(p.par + 1, 0);
  return {p.par + 1, 0};
}

void MemoDocument::erase(int par, int from, int to) {
  std::string& t = paras_[static_cast<std::size_t>(par)].text;
  from = std::clamp(from, 0, static_cast<int>(t.size()));
  // A range that ends before it starts becomes empty and erases nothing.
  to = std::clamp(to, from, static_cast<int>(t.size()));
  t.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  rewrap(par, from);
}

void MemoDocument::joinNext(int par) {
  if (par + 1 >= paragraphCount()) return;
  Para& a = paras_[static_cast<std::size_t>(par)];
  // The old length marks the joint, so only lines from the one before it are wrapped again.
  int at = static_cast<int>(a.text.size());
  a.text += paras_[static_cast<std::size_t>(par + 1)].text;
  paras_.erase(paras_.begin() + par + 1);
  rewrap(par, at);
}

void MemoDocument::removeParagraph(int par) {
  if (paragraphCount() == 1 || par == paragraphCount() - 1) {
    paras_[static_cast<std::size_t>(par)].text.clear();
    rewrap(par, 0);
    return;
  }
  // Later paragraphs move down by one index, so par then names the one that followed.
  paras_.erase(paras_.begin() + par);
}

std::string MemoDocument::text() const {
  std::size_t total = 0;
  for (const Para& p : paras_) total += p.text.size() + 2 * p.starts.size();
  std::string out;
  out.reserve(total);
  for (int p = 0; p < paragraphCount(); ++p) {
    if (p > 0) out += "\r\n";
    const Para& para = paras_[static_cast<std::size_t>(p)];
    for (int l = 0; l < lineCount(p); ++l) {
      // Soft returns go between the lines of a paragraph, not after its last one. With wrapping
      // off there is one line and none is written.
      if (l > 0) {
        out += kSoftReturn;
        out += '\n';
      }
      int a = para.starts[static_cast<std::size_t>(l)], b = lineEnd(p, l);
      out.append(para.text, static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    }
  }
  return out;
}

}  // namespace qd
