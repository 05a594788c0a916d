// Text from files shown on a terminal: a form, a description, a query, the
// letters of `print -o -`. On a terminal no control byte may arrive raw (an
// escape sequence in a table could retitle the window or rewrite the
// screen), and the text is shown in the terminal's own character set, not
// as raw code page 437 bytes. To a file or a pipe the text goes as it is.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/terminal_charset.h"
#include "printing/letter_sink.h"

namespace qd::batch {

// CP437 text for the terminal: CR LF shown as a line end, other control
// bytes as escapes, the rest in the terminal's set.
std::string terminalText(std::string_view cp437, const TerminalCharset& charset);

// Letters written to standard output, a terminal, as terminalText shows
// them (the original characters of a table in another code page kept).
std::unique_ptr<printing::LetterSink> makeTerminalLetterSink(const TerminalCharset& charset);

// Letters asked to go to the null device: taken and thrown away.
std::unique_ptr<printing::LetterSink> makeDiscardingLetterSink();

}  // namespace qd::batch
