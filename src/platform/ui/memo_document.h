// The memo editor's text: hard paragraphs (ended by CR LF), each wrapped
// into display lines at the line length. An edit re-wraps only its own
// paragraph, from the line before the change, so large texts stay quick.
//
// Wrapping: when a character would pass the line length, a blank there ends
// the line (the blank stays at its end); otherwise the line ends after the
// last earlier blank (not one in the line's first column); otherwise the
// word is cut at the line length. Saving puts a soft return (141 10) after
// each wrapped line, the line's own blanks kept before it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qd {

class MemoDocument {
 public:
  // Soft returns in the text are dropped (the text re-flows), a lone LF
  // counts as a line end and a TAB becomes blanks to the next tab stop.
  MemoDocument(std::string_view text, int lineLength, int tabSize);

  struct Pos {
    int par = 0;
    int off = 0;
  };
  struct LineRef {
    int par = 0;
    int line = 0;
  };

  int paragraphCount() const noexcept { return static_cast<int>(paras_.size()); }
  const std::string& paragraph(int p) const noexcept { return paras_[static_cast<std::size_t>(p)].text; }
  int lineCount(int p) const noexcept { return static_cast<int>(paras_[static_cast<std::size_t>(p)].starts.size()); }
  int lineStart(int p, int l) const noexcept {
    return paras_[static_cast<std::size_t>(p)].starts[static_cast<std::size_t>(l)];
  }
  // One past the line's last character (the next line's start).
  int lineEnd(int p, int l) const noexcept;
  std::string_view lineText(LineRef r) const noexcept;

  int lineLength() const noexcept { return len_; }
  bool wrap() const noexcept { return wrap_; }
  void setWrap(bool on);

  // The display line holding a position and its column there.
  LineRef lineOf(Pos p) const noexcept;
  int columnOf(Pos p) const noexcept { return p.off - lineStart(p.par, lineOf(p).line); }
  // The position at a column of a line (clamped to the line).
  Pos posAt(LineRef r, int col) const noexcept;
  // Number of the display line in the whole text, 1-based.
  int lineNumber(LineRef r) const noexcept;

  bool nextLine(LineRef& r) const noexcept;
  bool prevLine(LineRef& r) const noexcept;
  LineRef lastLine() const noexcept;
  Pos end() const noexcept;

  // Edits; each returns the position just after what it did.
  Pos insert(Pos p, std::string_view bytes);
  Pos overwrite(Pos p, char c);
  Pos split(Pos p);  // a hard return at p
  // Erases [from, to) of one paragraph.
  void erase(int par, int from, int to);
  // Joins paragraph par with the next one (deletes the hard return).
  void joinNext(int par);
  void removeParagraph(int par);  // the last one is emptied, never removed
  void rewrapParagraph(int par) { rewrap(par, 0); }

  // The whole text: CR LF between paragraphs, 141 10 at the wrap points.
  std::string text() const;

 private:
  struct Para {
    std::string text;
    std::vector<int> starts{0};
  };
  void rewrap(int par, int fromOffset);

  std::vector<Para> paras_;
  int len_;
  bool wrap_ = true;
};

}  // namespace qd
