// What Debian's poppler tools read from a PDF the program wrote: the text of
// each page (pdftotext), the page count and size and the metadata (pdfinfo),
// the fonts and whether they are embedded (pdffonts). They read the file
// independently of cairo, which wrote it.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "required_tool.h"
#include "run_binary.h"

namespace qd::test {

inline bool popplerInstalled() { return ::access("/usr/bin/pdftotext", X_OK) == 0; }

// The text of each page, its lines with trailing blanks removed. pdftotext
// keeps the columns of a monospaced page when it is told the pitch
// (`advancePt`, one column); the margin's columns common to every line of a
// page are taken off, so a page needs one line that starts in column 1.
inline std::vector<std::vector<std::string>> pdfPages(const std::string& path, double advancePt) {
  const ProcessResult r =
      runBinary("/usr/bin/pdftotext", {"-fixed", std::to_string(advancePt), "-enc", "UTF-8", path, "-"});
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  std::istringstream in(r.out);
  while (std::getline(in, line)) {
    std::size_t ff;
    while ((ff = line.find('\f')) != std::string::npos) {
      pages.back().push_back(line.substr(0, ff));
      pages.emplace_back();
      line.erase(0, ff + 1);
    }
    pages.back().push_back(line);
  }
  if (!pages.back().empty() && pages.back().back().empty()) pages.back().pop_back();
  if (pages.back().empty()) pages.pop_back();  // after the last form feed
  for (auto& p : pages) {
    std::size_t margin = std::string::npos;
    for (auto& l : p) {
      l.erase(l.find_last_not_of(' ') + 1);
      if (!l.empty()) margin = std::min(margin, l.find_first_not_of(' '));
    }
    for (auto& l : p) l.erase(0, std::min(margin, l.size()));
    while (!p.empty() && p.back().empty()) p.pop_back();
    while (!p.empty() && p.front().empty()) p.erase(p.begin());
  }
  return pages;
}

// One field of pdfinfo ("Pages", "Title", "Creator", "Page size"), "" when absent.
inline std::string pdfInfo(const std::string& path, const std::string& field) {
  const ProcessResult r = runBinary("/usr/bin/pdfinfo", {path});
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) != 0) continue;
    std::string v = line.substr(field.size() + 1);
    v.erase(0, v.find_first_not_of(' '));
    return v;
  }
  return {};
}

// pdffonts' table, one line per font (the two heading lines left out).
inline std::vector<std::string> pdfFonts(const std::string& path) {
  const ProcessResult r = runBinary("/usr/bin/pdffonts", {path});
  std::vector<std::string> rows;
  std::istringstream in(r.out);
  std::string line;
  for (int n = 0; std::getline(in, line); ++n)
    if (n >= 2) rows.push_back(line);
  return rows;
}

}  // namespace qd::test
