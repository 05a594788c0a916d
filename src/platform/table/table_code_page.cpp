// The code page of a table's text: named, from its .cpg, or from its header.
#include "platform/table/table_code_page.h"

#include "platform/core/code_pages.h"
#include "platform/files/files.h"
#include "platform/table/table_errors.h"

namespace qd::dbf {
namespace {

// The .cpg file beside the table, found whatever its case; "" when none. A
// sidecar holds one short line: anything longer is no code page name.
std::optional<std::string> sidecarText(const std::string& dbfPath, std::string& sidecarPath) {
  const auto found = findFile(withExtension(dbfPath, ".cpg"));
  if (!found) return std::nullopt;
  sidecarPath = *found;
  std::string text = readTextFile(*found);
  if (text.size() > 64) text.resize(64);
  return text;
}

// `what`: the code page as the message names it.
void refuseDoubleByte(const std::string& dbfPath, const TableCodePage& cp, const std::string& what) {
  if (isDoubleByte(cp.number))
    unsupported(dbfPath,
                "text in " + what + " (" + codePageLabel(cp.number) + ", " + cp.source + ", two bytes a character)");
}

}  // namespace

TableCodePage tableCodePage(const std::string& dbfPath, std::uint8_t languageByte, std::optional<int> named) {
  TableCodePage cp;
  std::string what = "that code page";
  if (named) {
    cp = {*named, "as named for it"};
  } else if (std::string sidecar; const auto text = sidecarText(dbfPath, sidecar)) {
    const auto number = codePageNamed(*text);
    if (!number)
      throw DatabaseError("Cannot read " + dbfPath + ": " + sidecar + " names no code page known here (\"" +
                          std::string(text->substr(0, text->find_first_of("\r\n"))) +
                          "\"); name the code page with --codepage or QUILLDOC_CODEPAGE");
    cp = {*number, "as " + sidecar + " names it"};
  } else {
    const LanguageDriver driver = languageDriver(languageByte);
    if (driver.codePage == 0) unsupported(dbfPath, "text in the code page of " + std::string(driver.name));
    cp = {driver.codePage, "as its header names it"};
    what = "the code page of " + std::string(driver.name);
  }
  refuseDoubleByte(dbfPath, cp, what);
  return cp;
}

}  // namespace qd::dbf
