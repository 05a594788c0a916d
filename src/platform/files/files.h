// Files the DOS way on a case-sensitive file system: an existing file is
// found whatever the case of its name ("sales.dbf" finds SALES.DBF), wildcard
// directory searches match names case-insensitively, and whole text files are
// read, written and deleted. Texts are byte strings and are never converted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qd {

// The path of the existing ordinary file called `name`, whatever the case of
// each of its components: the exact name when it exists, otherwise the first
// (in sorted order) case-insensitive match. Empty when there is none.
std::optional<std::string> findFile(std::string_view name);

// The same lookup for an entry of any kind (a directory, a FIFO, a device;
// symbolic links followed): the exact name when it exists, otherwise the
// first case-insensitive match. Empty when there is none.
std::optional<std::string> findEntry(std::string_view name);

// True when findFile() finds an ordinary file.
bool fileExists(std::string_view name);

// True when `name` matches the DOS wildcard `pattern` (* any run, ? any one
// character), ignoring the case of ASCII letters. As on DOS, a pattern ending
// in ".*" also matches names without an extension ("*.*" matches "README").
bool wildcardMatch(std::string_view pattern, std::string_view name) noexcept;

// Names (without directory) of the ordinary files matching `pattern`, which
// may carry a directory ("data/*.dbf"; the directory is also found whatever
// its case). Hidden names (leading '.') are listed only when the pattern
// itself starts with '.'. Sorted case-insensitively, ties by byte order, so
// the order is stable. Empty when the directory does not exist.
std::vector<std::string> directorySearch(std::string_view pattern);

// The whole content of a text file, found whatever the case of its name.
// Throws OpenError (with errno) when it is missing or unreadable.
std::string readTextFile(std::string_view name);

// Writes `text` as the whole content of the file: an existing file of that
// name in any case is replaced, otherwise the file is created with the name
// as given. The text goes to a temporary file that is flushed and renamed
// over the old one, so a failed write never leaves half a file. Throws
// OpenError.
void writeTextFile(std::string_view name, std::string_view text);

// Deletes the file found whatever the case of its name. Returns false when
// there is no such file (not an error); throws OpenError when it exists but
// cannot be deleted.
bool deleteFile(std::string_view name);

// Path helpers. baseName("data/sales.dbf") == "sales"; extension() == ".dbf"
// ("" when the last component has none); withExtension("data/sales", ".DBT")
// == "data/sales.DBT" (replacing an existing extension).
std::string_view baseName(std::string_view path) noexcept;
std::string_view extension(std::string_view path) noexcept;
std::string withExtension(std::string_view path, std::string_view ext);

}  // namespace qd
