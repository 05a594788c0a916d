// What every message of a run carries besides its text: the Date field
// (RFC 5322, in the local zone with its offset, English names whatever the
// locale) and a Message-ID made of the run's token, the record number and
// the host, unique across runs and hosts.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace qd::mail {

// "Fri, 01 Jan 2027 21:03:26 +0000"
std::string messageDate(std::time_t when);
// "2027-01-01T21:03:26Z", for the log.
std::string utcTimestamp(std::time_t when);

class MessageIds {
 public:
  // The host name of this machine and a run token of the time, the process
  // and random bits.
  MessageIds();
  // "<TOKEN.RECNO@HOST>"
  std::string forRecord(std::uint32_t recno) const;
  const std::string& host() const noexcept { return host_; }

 private:
  std::string token_;
  std::string host_;
};

}  // namespace qd::mail
