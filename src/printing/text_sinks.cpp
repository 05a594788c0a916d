// The text sinks: a text file, the printer and the screen's echo.
#include <functional>
#include <string_view>

#include "platform/console/console.h"
#include "platform/core/errors.h"
#include "platform/print/printer.h"
#include "printing/file_output.h"
#include "printing/letter_ends.h"
#include "printing/letter_sink.h"

namespace qd::printing {
namespace {

class TextFileSink final : public LetterSink {
 public:
  TextFileSink(std::string path, TextEncoding encoding) : file_(std::move(path)), encoding_(encoding) {}

  // A letter in code page 437 is merged straight into the file's buffer;
  // its end goes after it and the buffer is written out once the letter
  // has been echoed (settle()), since both would move the letter's bytes.
  std::string* mergeTarget() override {
    if (encoding_ != TextEncoding::Cp437) return nullptr;
    addPendingEnd();  // the last letter's end, when settle() was not called
    return file_.heldBuffer();
  }
  void settle() override {
    addPendingEnd();
    file_.flushIfFull();
  }

  void put(const Letter& letter) override {
    if (const std::string* held = file_.heldBuffer();
        held && !letter.text.empty() && std::less_equal<const char*>{}(held->data(), letter.text.data()) &&
        letter.text.data() + letter.text.size() == held->data() + held->size()) {
      endPending_ = true;
      return;
    }
    addPendingEnd();
    if (encoding_ == TextEncoding::Cp437) {
      file_.write(letter.text, kFileLetterEnd);
    } else {
      encoded_.clear();
      appendEncoded(encoded_, letter.text, encoding_, letter.originals);
      file_.write(encoded_, kFileLetterEnd);
    }
  }
  void retry() override { file_.flush(); }
  void finish() override {
    settle();
    file_.commit();
  }
  bool keepWritten() noexcept override { return file_.commitWritten(); }
  void abandon() noexcept override { file_.discard(); }

 private:
  FileOutput file_;
  TextEncoding encoding_;
  std::string encoded_;
  bool endPending_ = false;  // a letter merged into the buffer waits for its end

  void addPendingEnd() {
    if (!endPending_) return;
    endPending_ = false;
    file_.appendHeld(kFileLetterEnd);
  }
};

// The printer takes nothing of a write that fails, so what is left of a
// letter is kept here for retry().
class PrinterSink final : public LetterSink {
 public:
  explicit PrinterSink(Printer& printer) : printer_(printer) {}

  void put(const Letter& letter) override {
    pending_.clear();
    send(letter.text, kPrinterLetterEnd);
  }
  void retry() override {
    if (pending_.empty()) return;
    const std::string rest = std::move(pending_);
    pending_.clear();
    send(rest, {});
  }
  void finish() override { printer_.endJob(); }
  bool keepWritten() noexcept override {
    pending_.clear();
    try {
      printer_.endJob();
    } catch (const RuntimeError&) {
      // The printer failed already; what it took is all there is.
    }
    return true;
  }
  void abandon() noexcept override {
    pending_.clear();
    printer_.cancelJob();
  }

 private:
  void send(std::string_view text, std::string_view end) {
    try {
      if (!text.empty()) printer_.write(text);
    } catch (const RuntimeError&) {
      pending_.assign(text);
      pending_.append(end);
      throw;
    }
    try {
      if (!end.empty()) printer_.write(end);
    } catch (const RuntimeError&) {
      pending_.assign(end);
      throw;
    }
  }

  Printer& printer_;
  std::string pending_;
};

class EchoSink final : public LetterSink {
 public:
  EchoSink(Console& console, std::string_view after) : con_(console), after_(after) {}
  void put(const Letter& letter) override {
    if (!letter.text.empty()) con_.output.qqout(letter.text);
    if (!after_.empty()) con_.output.qqout(after_);
  }
  void retry() override {}
  void finish() override {}
  bool keepWritten() noexcept override { return true; }
  void abandon() noexcept override {}

 private:
  Console& con_;
  std::string after_;
};

}  // namespace

std::unique_ptr<LetterSink> makeTextFileSink(std::string path, TextEncoding encoding) {
  return std::make_unique<TextFileSink>(std::move(path), encoding);
}

std::unique_ptr<LetterSink> makePrinterSink(Printer& printer) { return std::make_unique<PrinterSink>(printer); }

std::unique_ptr<LetterSink> makeEchoSink(Console& console, std::string_view after) {
  return std::make_unique<EchoSink>(console, after);
}

}  // namespace qd::printing
