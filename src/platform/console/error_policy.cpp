// The run-time error policy: output back to the screen, the message on row 0,
// then either the end of the program or, for open and printer errors, the
// question "Retry? (Y/N)", whose N ends the program or gives the operation
// up. A sharing conflict while opening fails quietly.
#include <algorithm>

#include "platform/console/console_impl.h"
#include "platform/core/errors.h"

namespace qd {

bool Console::applyErrorPolicy(const RuntimeError& e, RetryRefusal refusal) {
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
  if (askRetry(message)) return true;
  if (refusal == RetryRefusal::GivesUp) return false;
  impl_->settings[static_cast<int>(Setting::Printer) - 1] = false;
  impl_->settings[static_cast<int>(Setting::Alternate) - 1] = false;
  throw ProgramExit{1, message};
}

bool Console::askRetry(const std::string& message) {
  // The message goes to the screen only, whatever echo was on.
  const bool printerOn = setting(Setting::Printer);
  const bool alternateOn = setting(Setting::Alternate);
  impl_->settings[static_cast<int>(Setting::Printer) - 1] = false;
  impl_->settings[static_cast<int>(Setting::Alternate) - 1] = false;

  const std::uint8_t attr = standardAttr();
  // N leaves the screen as it was found: the row must not go on showing the
  // question over the menu or the editor the program goes back to.
  const std::string under = screen().save(0, 0, 0, kCols - 1);
  const int cursorRow = row(), cursorCol = col();
  screen().clear(0, 0, 0, kCols - 1, attr);
  // The question keeps its column, over a longer message.
  constexpr int kRetryCol = 65;
  screen().write(0, 0, message, attr);
  constexpr std::string_view kRetry = "Retry? (Y/N)";
  screen().write(0, kRetryCol, kRetry, attr);
  setCursor(0, std::min<int>(kRetryCol + static_cast<int>(kRetry.size()), kCols - 1));
  // Keys typed before the error must not answer the question.
  clearTypeahead();
  int k = 0;
  while (k != 'Y' && k != 'y' && k != 'N' && k != 'n') k = waitKey();
  const bool again = k == 'Y' || k == 'y';
  if (again) screen().clear(0, 0, 0, kCols - 1, attr);
  else screen().restore(0, 0, 0, kCols - 1, under);
  setCursor(cursorRow, cursorCol);
  impl_->settings[static_cast<int>(Setting::Printer) - 1] = printerOn;
  impl_->settings[static_cast<int>(Setting::Alternate) - 1] = alternateOn;
  return again;
}

}  // namespace qd
