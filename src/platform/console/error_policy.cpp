// The run-time error policy: output back to the screen, the message on row 0,
// then either the end of the program or, for open and printer errors, the
// question "Retry? (Y/N)", whose N ends the program or gives the operation
// up. A sharing conflict while opening fails quietly.
#include "platform/console/error_policy.h"

#include <algorithm>

#include "platform/core/errors.h"

namespace qd {

bool ErrorPolicy::apply(const RuntimeError& e, RetryRefusal refusal) {
  if (e.errorClass() == ErrorClass::Open) {
    if (const auto* open = dynamic_cast<const OpenError*>(&e); open && open->sharing()) return false;
  }
  const std::string message = e.message();
  const bool mayRetry = e.errorClass() == ErrorClass::Open || e.errorClass() == ErrorClass::Printer;
  if (!mayRetry) {
    // The message goes to the screen only, whatever echo was on.
    settings_.setEchoes(false, false);
    ScreenBuffer& cells = screen_.buffer();
    const std::uint8_t attr = screen_.standardAttr();
    cells.clear(0, 0, 0, kCols - 1, attr);
    cells.write(0, 0, message, attr);
    screen_.refresh(true);
    throw ProgramExit{1, message};
  }
  if (askRetry(message)) return true;
  if (refusal == RetryRefusal::GivesUp) return false;
  settings_.setEchoes(false, false);
  throw ProgramExit{1, message};
}

bool ErrorPolicy::askRetry(const std::string& message) {
  // The message goes to the screen only, whatever echo was on.
  const bool printerOn = settings_.on(Setting::Printer);
  const bool alternateOn = settings_.on(Setting::Alternate);
  settings_.setEchoes(false, false);

  const std::uint8_t attr = screen_.standardAttr();
  // N leaves the screen as it was found: the row must not go on showing the
  // question over the menu or the editor the program goes back to.
  const std::string under = screen_.buffer().save(0, 0, 0, kCols - 1);
  const int cursorRow = screen_.row(), cursorCol = screen_.col();
  screen_.buffer().clear(0, 0, 0, kCols - 1, attr);
  // The question keeps its column, over a longer message.
  constexpr int kRetryCol = 65;
  screen_.buffer().write(0, 0, message, attr);
  constexpr std::string_view kRetry = "Retry? (Y/N)";
  screen_.buffer().write(0, kRetryCol, kRetry, attr);
  screen_.setCursor(0, std::min<int>(kRetryCol + static_cast<int>(kRetry.size()), kCols - 1));
  // Keys typed before the error must not answer the question.
  keyboard_.clearTypeahead();
  int k = 0;
  while (k != 'Y' && k != 'y' && k != 'N' && k != 'n') k = keyboard_.waitKey();
  const bool again = k == 'Y' || k == 'y';
  if (again) screen_.buffer().clear(0, 0, 0, kCols - 1, attr);
  else screen_.buffer().restore(0, 0, 0, kCols - 1, under);
  screen_.setCursor(cursorRow, cursorCol);
  settings_.setEchoes(printerOn, alternateOn);
  return again;
}

}  // namespace qd
