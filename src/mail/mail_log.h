// The log of a mail run: one JSON object a line, appended. A message gets a
// "sending" line before it goes to the server and a "sent" or "failed" line
// after, so a run killed at any point leaves at most one message whose fate
// the log does not know: the one with "sending" and nothing after it. Each
// line is written at once (a killed process loses none) and on disk
// (fdatasync) before the next message goes: the outcome of one message and
// the "sending" of the next share one sync.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/files/file_descriptor.h"

namespace qd::mail {

struct LogEntry {
  std::uint32_t record = 0;
  std::string to;  // the addresses, as sent
  std::string messageId;
  std::string time;    // utcTimestamp()
  std::string status;  // "sending", "sent", "failed"
  std::string reply;   // the server's reply (or what went wrong) for a failure
};

// What a log says of the records it names.
struct LogState {
  std::set<std::uint32_t> sent;
  // Records whose last line is "sending" and that were never logged sent:
  // they may or may not have reached the server.
  std::map<std::uint32_t, LogEntry> inDoubt;
  std::size_t unreadable = 0;  // lines that are not a log entry (a line cut short by a crash)
};

// The state of the log at `path`; an empty state when there is no file.
// Throws std::runtime_error naming the file when it cannot be read.
LogState readMailLog(const std::string& path);

class MailLog {
 public:
  // Opens (creating) the log for appending. Throws std::runtime_error
  // naming the file.
  explicit MailLog(std::string path);
  ~MailLog();  // what is not on disk yet goes there (errors ignored: call sync())
  // Appends the entry as one line. Throws std::runtime_error naming the file.
  void append(const LogEntry& e);
  // Puts the lines appended so far on disk. Throws std::runtime_error.
  void sync();
  const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
  FileDescriptor fd_;
  bool unsynced_ = false;
};

// The entry as its log line (with the line end).
std::string logLine(const LogEntry& e);

}  // namespace qd::mail
