// Output name checks of the batch commands.
#include "batch/output_name.h"

#include <sys/stat.h>

#include "batch/batch_errors.h"
#include "forms/output_names.h"
#include "platform/files/files.h"
#include "platform/files/output_file.h"

namespace qd::batch {

// Decides whether a command may write to a given name, and under which name. checkOutputName
// throws for a refused target and returns quietly otherwise; checkedOutputPath adds the name to
// use. The null device is recognised by its device number, so links to it count too.
bool isNullDevice(const std::string& path) {
  struct stat st {
  }, null{};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 &&
         S_ISCHR(null.st_mode) && st.st_rdev == null.st_rdev;
}

void checkOutputName(Runtime& rt, const std::string& path, bool force) {
  // Must come first, as the checks below accept only new or regular files.
  if (isNullDevice(path)) return;
  // Asked before force is looked at, so --force does not lift this refusal.
  if (const auto owned = ownedFileFor(rt, path))
    throw CommandFailure(path + ": " + owned->name + " " + owned->role + "; letters written there would destroy it");
  const OutputCheck target = checkOutputFile(path);
  switch (target.target) {
    case OutputTarget::New: return;
    case OutputTarget::Regular:
      if (!force) throw CommandFailure(target.path + ": the file exists (--force replaces it)");
      return;
    case OutputTarget::NotRegular:
      throw CommandFailure(outputRefusal(target, target.path) + " Output goes to an ordinary file.");
    default: throw CommandFailure(outputRefusal(target, target.path) + " Output written there would destroy it.");
  }
}

std::string checkedOutputPath(Runtime& rt, const std::string& path, bool force) {
  if (path == "-") return path;
  checkOutputName(rt, path, force);
  if (isNullDevice(path)) return path;
  // A new file has no existing name to find and keeps the one given.
  return findFile(path).value_or(path);
}

}  // namespace qd::batch
