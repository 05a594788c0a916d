// Writing and reading the mail log.
#include "mail/mail_log.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace qd::mail {

namespace {

// Writes the log and reads it back into a state for each record. A MailLog holds one descriptor
// opened for appending: append writes a line and marks it unsynced, and sync, or at the latest the
// destructor, flushes it. A caller that needs an entry to survive a power loss must call sync
// before acting on it. readMailLog takes the lines in file order, so a later line of a record
// overrides an earlier one, except that a sent record stays sent. Error texts use errno, so they
// must be built before another call changes it.
std::runtime_error fileError(const std::string& path, const char* what) {
  return std::runtime_error(path + ": " + what + ": " + std::strerror(errno));
}

// A new file's name lives in its directory, which needs an fsync of its own. "run.log" gives ".",
// "/run.log" gives "/" and "a/run.log" gives "a". A directory that cannot be opened is passed
// over.
void syncDirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  FileDescriptor d(retryInterrupted([&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (d.isOpen()) (void)::fsync(d.get());
}

}  // namespace

std::string logLine(const LogEntry& e) {
  nlohmann::ordered_json j;
  j["record"] = e.record;
  j["to"] = e.to;
  j["message_id"] = e.messageId;
  j["time"] = e.time;
  j["status"] = e.status;
  if (!e.reply.empty()) j["reply"] = e.reply;
  // A server's reply may hold any bytes: those that are not UTF-8 become U+FFFD.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

LogState readMailLog(const std::string& path) {
  LogState state;
  FileDescriptor fd(retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (!fd.isOpen()) {
    if (errno == ENOENT) return state;
    throw fileError(path, "cannot read the mail log");
  }
  std::string text;
  if (readChunks(fd.get(), [&](std::string_view chunk) { text += chunk; }) != 0)
    throw fileError(path, "cannot read the mail log");
  std::map<std::uint32_t, LogEntry> lastSending;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A last line without its line end counts as unreadable even if it parses, since its write may
    // not have finished.
    const bool whole = end != std::string::npos;
    if (!whole) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const auto j = nlohmann::json::parse(line, nullptr, false);
    // The order matters: j is const, and looking up an absent key in a const object is undefined,
    // so each `contains` has to come before its lookup.
    if (!whole || j.is_discarded() || !j.is_object() || !j.contains("record") || !j["record"].is_number_unsigned() ||
        !j.contains("status") || !j["status"].is_string()) {
      ++state.unreadable;
      continue;
    }
    LogEntry e;
    e.record = j["record"].get<std::uint32_t>();
    e.status = j["status"].get<std::string>();
    auto text_of = [&](const char* key) {
      return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
    };
    e.to = text_of("to");
    e.messageId = text_of("message_id");
    e.time = text_of("time");
    e.reply = text_of("reply");
    if (e.status == "sent") {
      state.sent.insert(e.record);
      lastSending.erase(e.record);
    } else if (e.status == "sending") {
      lastSending[e.record] = std::move(e);
    } else {
      // Any other status, such as "failed", settles the record, so it is no longer in doubt.
      lastSending.erase(e.record);
    }
  }
  for (auto& [record, entry] : lastSending) {
    // A "sending" line can follow an earlier "sent" of the same record; such a record stays out of
    // inDoubt.
    if (!state.sent.count(record)) state.inDoubt.emplace(record, std::move(entry));
  }
  return state;
}

MailLog::MailLog(std::string path) : path_(std::move(path)) {
  // Reading is needed besides appending because the last byte is looked at below. O_NOFOLLOW makes
  // the open fail if the path's last part is a symbolic link.
  fd_.reset(retryInterrupted(
      [&] { return ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666); }));
  if (!fd_.isOpen()) throw fileError(path_, "cannot open the mail log");
  syncDirectoryOf(path_);  // a log made now is still there after a crash
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode))
    throw std::runtime_error(path_ + ": the mail log is not a regular file");
  // A line a crash cut short is ended first, so the next entry starts a line of its own.
  if (st.st_size > 0) {
    char last = '\n';
    if (::pread(fd_.get(), &last, 1, st.st_size - 1) == 1 && last != '\n') {
      if (writeAll(fd_.get(), "\n") != 1) throw fileError(path_, "cannot write the mail log");
    }
  }
}

MailLog::~MailLog() {
  if (unsynced_) (void)::fdatasync(fd_.get());
}

void MailLog::append(const LogEntry& e) {
  const std::string line = logLine(e);
  if (writeAll(fd_.get(), line) != line.size()) throw fileError(path_, "cannot write the mail log");
  unsynced_ = true;
}

void MailLog::sync() {
  // With nothing appended since the last sync this costs no disk access, so it may be called
  // freely.
  if (!unsynced_) return;
  if (retryInterrupted([&] { return ::fdatasync(fd_.get()); }) != 0) throw fileError(path_, "cannot sync the mail log");
  unsynced_ = false;
}

}  // namespace qd::mail
