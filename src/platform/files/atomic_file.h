// Writing a file whole, so that its name never shows half a file: the bytes
// go to a temporary beside the target, which is flushed to disk and renamed
// over it once complete. This is the one place that makes such temporaries;
// every replaced file (text files, new tables and memo files, the letters of
// a batch run) is written through it.
//
// The temporary is named ".<target's name>.~<pid>.<unique>": hidden, and
// recording the writer's process, so that the next writer in that folder can
// tell a temporary whose writer was killed (and removes it) from one still
// being written. A replaced file keeps its mode without the set-user-ID and
// set-group-ID bits, and its owner and group where the process may give them
// (fchown). A symbolic link is written through: its target is replaced and
// the link stays, as an editor's save does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/file_descriptor.h"

namespace qd {

class AtomicFile {
 public:
  // Begins writing `path` (created when it does not exist), removing first
  // the temporaries left in its folder by writers that are gone. Throws
  // OpenError ("Create error", the target, errno) when no temporary can be
  // made; permissionDenied() then tells whether it was the folder's refusal.
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();  // removes the temporary unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The file that commit() replaces: `path`, or the end of its chain of
  // symbolic links.
  const std::string& target() const noexcept { return target_; }
  const std::string& temporary() const noexcept { return temp_; }
  int fd() const noexcept { return file_.get(); }

  // Appends bytes. Throws OpenError ("Write error", the target, errno: a
  // full disk, EFBIG beyond the file size limit); what went out stays in the
  // temporary (size() tells how much), so a caller may write the rest again.
  void write(std::string_view bytes);
  // The bytes written so far.
  std::uint64_t size() const noexcept { return size_; }
  // Flushes the file to disk and renames it over the target; signals are
  // held back while it is renamed and forgotten, so a signal handler sees
  // either the temporary or the finished file. Throws OpenError ("Write
  // error") and removes the temporary.
  void commit();
  // Removes the temporary now; the target is left as it was.
  void discard() noexcept;

 private:
  [[noreturn]] void failed(int err);

  std::string target_;
  std::string temp_;
  FileDescriptor file_;
  std::uint64_t size_ = 0;
  int slot_ = -1;  // where the temporary is known to the signal handler
};

// True when an open of a temporary failed because the folder refuses new
// files (EACCES, EPERM, EROFS): the caller may then write the file in place.
bool folderRefusesFiles(int err) noexcept;

// Writes `bytes` as the whole file `path` through an AtomicFile.
void writeFileAtomically(const std::string& path, std::string_view bytes);

// For a signal handler (async-signal-safe): removes every temporary being
// written at this moment. The process is about to end.
void removeTemporariesInProgress() noexcept;

// True once an AtomicFile of this process has been committed and none is
// being written (async-signal-safe): a signal arriving now finds the work
// in place.
bool filesCommittedNoneInProgress() noexcept;

// True when `name` (no folder) is the name of a temporary of this scheme;
// `pid` then receives its writer's process id.
bool isAtomicTemporaryName(std::string_view name, long* pid = nullptr) noexcept;

}  // namespace qd
