// Text from files made safe and legible on a terminal (see terminal_output.h).
#include "batch/terminal_output.h"

#include <unistd.h>

#include <cerrno>

#include "platform/core/errors.h"
#include "platform/files/file_descriptor.h"
#include "printing/letter_ends.h"

namespace qd::batch {
namespace {

// CR LF and a lone LF are line ends; a CR alone is a control byte as any.
std::string withoutCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

class TerminalLetterSink final : public printing::LetterSink {
 public:
  explicit TerminalLetterSink(const TerminalCharset& charset) : charset_(charset) {}

  void put(const printing::Letter& letter) override {
    std::string utf8;
    appendEncoded(utf8, letter.text, TextEncoding::Utf8, letter.originals);
    utf8 += printing::kFileLetterEnd;
    pending_ = printableMessage(withoutCarriageReturns(utf8), charset_);
    retry();
  }
  void retry() override {
    const std::size_t done = writeAll(STDOUT_FILENO, pending_);
    pending_.erase(0, done);
    if (!pending_.empty()) throw OpenError("Write error", "standard output", errno);
  }
  void finish() override {}
  bool keepWritten() noexcept override { return false; }
  void abandon() noexcept override { pending_.clear(); }

 private:
  TerminalCharset charset_;
  std::string pending_;  // the shown letter, or what of it is still to write
};

class DiscardingLetterSink final : public printing::LetterSink {
 public:
  void put(const printing::Letter&) override {}
  void retry() override {}
  void finish() override {}
  bool keepWritten() noexcept override { return false; }
  void abandon() noexcept override {}
};

}  // namespace

std::unique_ptr<printing::LetterSink> makeDiscardingLetterSink() { return std::make_unique<DiscardingLetterSink>(); }

std::string terminalText(std::string_view cp437, const TerminalCharset& charset) {
  return printableText(withoutCarriageReturns(cp437), charset);
}

std::unique_ptr<printing::LetterSink> makeTerminalLetterSink(const TerminalCharset& charset) {
  return std::make_unique<TerminalLetterSink>(charset);
}

}  // namespace qd::batch
