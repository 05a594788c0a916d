// Which code page a table's text is written in. In this order: the one the
// user names (--codepage, QUILLDOC_CODEPAGE), a .cpg file beside the table
// (the sidecar GDAL, QGIS and ESRI tools write: "1251", "ANSI 1252",
// "OEM 866", "UTF-8"), the header's language-driver byte, code page 437.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qd::dbf {

struct TableCodePage {
  int number = 437;    // 65001 for UTF-8
  std::string source;  // how it was found, for messages: "its .cpg file T.cpg"
};

// Throws DatabaseError naming the table for a .cpg that names no code page
// read here and for a double-byte code page (932, 936, 949, 950), from
// wherever it came. Whether iconv knows the code page is the caller's check.
TableCodePage tableCodePage(const std::string& dbfPath, std::uint8_t languageByte, std::optional<int> named);

}  // namespace qd::dbf
