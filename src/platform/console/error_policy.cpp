// The run-time error policy: output back to the screen, the message on row 0,
// then either the end of the program or, for open and printer errors, the
// question "Retry? (Y/N)". A sharing conflict while opening fails quietly.
#include <algorithm>

#include "platform/console/console_impl.h"
#include "platform/core/errors.h"

namespace qd {

bool Console::applyErrorPolicy(const RuntimeError& e) {
  if (e.errorClass() == ErrorClass::Open) {
    if (const auto* open = dynamic_cast<const OpenError*>(&e); open && open->sharing()) return false;
  }
  const std::string message = e.message();
  const bool mayRetry = e.errorClass() == ErrorClass::Open || e.errorClass() == ErrorClass::Printer;
  if (!mayRetry) {
    // The message goes to the screen only, whatever echo was on.
    impl_->settings[static_cast<int>(Setting::Printer) - 1] = false;
    impl_->settings[static_cast<int>(Setting::Alternate) - 1] = false;
    const std::uint8_t attr = standardAttr();
    screen().clear(0, 0, 0, kCols - 1, attr);
    screen().write(0, 0, message, attr);
    refresh(true);
    throw ProgramExit{1, message};
  }
  if (!askRetry(message)) throw ProgramExit{1, message};
  return true;
}

bool Console::askRetry(const std::string& message) {
  // The message goes to the screen only, whatever echo was on.
  const bool printerOn = setting(Setting::Printer);
  const bool alternateOn = setting(Setting::Alternate);
  impl_->settings[static_cast<int>(Setting::Printer) - 1] = false;
  impl_->settings[static_cast<int>(Setting::Alternate) - 1] = false;

  const std::uint8_t attr = standardAttr();
  screen().clear(0, 0, 0, kCols - 1, attr);
  // The question keeps its column, over a longer message.
  constexpr int kRetryCol = 65;
  screen().write(0, 0, message, attr);
  constexpr std::string_view kRetry = "Retry? (Y/N)";
  screen().write(0, kRetryCol, kRetry, attr);
  setCursor(0, std::min<int>(kRetryCol + static_cast<int>(kRetry.size()), kCols - 1));
  // Keys typed before the error must not answer the question.
  clearTypeahead();
  for (;;) {
    const int k = waitKey();
    if (k == 'Y' || k == 'y') break;
    if (k == 'N' || k == 'n') return false;
  }
  screen().clear(0, 0, 0, kCols - 1, attr);
  impl_->settings[static_cast<int>(Setting::Printer) - 1] = printerOn;
  impl_->settings[static_cast<int>(Setting::Alternate) - 1] = alternateOn;
  return true;
}

}  // namespace qd
