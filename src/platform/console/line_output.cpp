// Line output to the screen, the printer echo and the alternate file; EJECT
// and TYPE.
#include "platform/console/line_output.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/core/errors.h"
#include "platform/files/file_descriptor.h"
#include "platform/print/printer.h"
#include "platform/value/text.h"

namespace qd {

// Each call asks the settings which channels are on and hands the text to the printer, the
// alternate file and the screen independently, so one may be off while the others take it. The
// screen only queues its part, and the unforced refresh after it limits how often a tight loop
// draws. The alternate file buffers its writes, so the constructor gives the settings a callback
// that flushes it when ALTERNATE is left. That callback holds `this`, so it must not run once this
// object is gone.
LineOutput::LineOutput(Screen& screen, Printer& printer, Settings& settings)
    : screen_(screen), printer_(printer), settings_(settings) {
  settings_.onLeavingAlternate([this] { alternate_.flush(); });
}

void LineOutput::qqout(std::string_view text) { qqout(text, {}); }

void LineOutput::qqout(std::string_view text, std::span<const OriginalText> originals) {
  if (settings_.on(Setting::Printer)) printer_.write(text);
  if (settings_.on(Setting::Alternate)) alternate_.write(text, originals);
  if (settings_.on(Setting::Console)) screen_.writeLines(text, {});
  screen_.refresh(false);
}

void LineOutput::qout(std::string_view text) {
  constexpr std::string_view kLineEnd = "\r\n";
  if (settings_.on(Setting::Printer)) {
    // The printer takes its line end and text as one string in a single write; the other two
    // channels accept both parts without a copy.
    std::string line;
    line.reserve(text.size() + 2);
    line += kLineEnd;
    line += text;
    printer_.write(line);
  }
  if (settings_.on(Setting::Alternate)) alternate_.write(kLineEnd, text);
  if (settings_.on(Setting::Console)) screen_.writeLines(kLineEnd, text);
  screen_.refresh(false);
}

void LineOutput::setAlternate(const std::string& name, TextEncoding encoding) {
  const std::string trimmed(trimBlanks(name));
  // A name of blanks alone closes the file just as "" does.
  if (trimmed.empty()) {
    closeAlternate();
    return;
  }
  alternate_.open(trimmed, encoding);
}

void LineOutput::closeAlternate() { alternate_.close(); }

void LineOutput::flushAlternate() { alternate_.flush(); }

void LineOutput::discardAlternate() noexcept { alternate_.discard(); }

bool LineOutput::alternateOpen() const noexcept { return alternate_.isOpen(); }

void LineOutput::eject() { printer_.formFeed(); }

void LineOutput::typeFile(const std::string& path, bool toPrinter) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // Checked before the first output, so a file that cannot be opened leaves no empty line behind.
  if (!fd.isOpen()) throw OpenError("Open error", path, errno);
  // Read once, so the whole file follows the CONSOLE state found at the start.
  const bool toScreen = settings_.on(Setting::Console);
  auto emit = [&](std::string_view bytes) {
    if (toPrinter) printer_.write(bytes);
    if (toScreen) screen_.writeLines(bytes, {});
    screen_.refresh(false);
  };
  emit("\r\n");
  if (const int err = readChunks(fd.get(), emit); err != 0) throw StreamError("Read error", path, err);
}

}  // namespace qd
