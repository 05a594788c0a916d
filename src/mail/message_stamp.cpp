// Dates and message identifiers.
#include "mail/message_stamp.h"

#include <unistd.h>

#include <cstdio>
#include <random>

namespace qd::mail {

// Builds the stamps of a message: its local date, the UTC time and the Message-ID. The two date
// functions work from their argument alone, apart from the zone settings behind the local one. A
// MessageIds object settles host and token once, when it is built, and forRecord only joins them
// with the record number. One object therefore has to serve a whole run if its identifiers are to
// share a token.
std::string messageDate(std::time_t when) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm tm{};
  localtime_r(&when, &tm);
  const long offset = tm.tm_gmtoff / 60;
  // The sign is printed apart from the digits: -12600 seconds are -210 minutes, shown as "-0330",
  // and an offset of -30 minutes keeps its minus although its hours are 0.
  const long abs = offset < 0 ? -offset : offset;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday % 7], tm.tm_mday,
                kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+',
                abs / 60, abs % 60);
  return buf;
}

std::string utcTimestamp(std::time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

MessageIds::MessageIds() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0) std::snprintf(name, sizeof name, "localhost");
  // Only what a message identifier may hold on the right of its @.
  for (char* p = name; *p; ++p) {
    const char c = *p;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    // Other characters are dropped, not replaced: "my_host" becomes "myhost".
    if (ok) host_ += c;
  }
  if (host_.empty()) host_ = "localhost";
  std::random_device random;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%lx.%lx.%08x%08x", static_cast<unsigned long>(std::time(nullptr)),
                static_cast<unsigned long>(getpid()), random(), random());
  token_ = buf;
}

// The same record gets the same identifier each time it is asked of one object.
std::string MessageIds::forRecord(std::uint32_t recno) const {
  return "<" + token_ + "." + std::to_string(recno) + "@" + host_ + ">";
}

}  // namespace qd::mail
