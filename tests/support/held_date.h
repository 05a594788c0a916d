// Holds the program's date for a test's life at the last second of a month
// (31 January 2027, 23:59:59 local time): in this process and in the
// programs it starts. Letters a test expects then hold one date however long
// the run takes, and the run sees a month's end.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/core/wall_clock.h"
#include "platform/value/dates.h"
#include "support/scoped_env.h"

namespace qd::test {

class HeldDate {
 public:
  HeldDate() : clock_(moment()), env_("QUILLDOC_TEST_NOW", std::to_string(moment()).c_str()) {}

  static std::time_t moment() {
    std::tm tm{};
    tm.tm_year = 2027 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 31;
    tm.tm_hour = 23;
    tm.tm_min = 59;
    tm.tm_sec = 59;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  }
  static std::int32_t day() { return julianDay(2027, 1, 31); }
  static std::string dtocText() { return "01/31/27"; }

 private:
  HeldWallClock clock_;
  ScopedEnv env_;
};

}  // namespace qd::test
