// The output file prompt of the print run (see output_prompt.h).
#include "shell/output_prompt.h"

#include <string_view>
#include <vector>

#include "forms/output_names.h"
#include "platform/console/keys.h"
#include "platform/files/output_file.h"
#include "platform/runtime/runtime.h"
#include "platform/value/text.h"
#include "toolkit/dialogs.h"

namespace qd {
namespace {

constexpr std::string_view kAskAgain = "Please give another name for the output file.";

// The name as the user knows it: a path found here without its "./".
std::string shownName(const std::string& path) { return path.rfind("./", 0) == 0 ? path.substr(2) : path; }

// The reason a name cannot take the letters, as the lines of a message;
// empty when it can.
std::vector<std::string> refusal(Runtime& rt, const std::string& typed, OutputCheck& target) {
  // The name as typed first: "/dev/full" is a device, never "/dev/full.TXT".
  if (const OutputCheck asTyped = checkOutputFile(typed); asTyped.target == OutputTarget::NotRegular) {
    return {outputRefusal(asTyped, shownName(asTyped.path)), "Letters can only be written to an ordinary file.",
            std::string(kAskAgain)};
  }
  if (const auto owned = ownedFileFor(rt, typed)) {
    return {owned->name + " " + owned->role + ".", "Letters written there would destroy it.", std::string(kAskAgain)};
  }
  target = checkOutputFile(alternateFileName(typed));
  switch (target.target) {
    case OutputTarget::NotRegular:
      return {outputRefusal(target, shownName(target.path)), "Letters can only be written to an ordinary file.",
              std::string(kAskAgain)};
    case OutputTarget::DbaseTable:
    case OutputTarget::DbaseMemo:
      return {outputRefusal(target, shownName(target.path)), "Letters written there would destroy it.",
              std::string(kAskAgain)};
    default: return {};
  }
}

}  // namespace

std::optional<std::string> askOutputFile(Runtime& rt) {
  Value outfile = Value::chr("QUILLDOC.PRN");
  for (;;) {
    one_read(rt, "Output to file:", outfile, "@K", "OUTFILE");
    if (rt.keyboard.lastKey() == key::Esc) return std::nullopt;
    const std::string name(trimBlanks(outfile.str()));
    if (name.empty()) return std::string();  // the letters only pass over the screen
    OutputCheck target;
    if (const std::vector<std::string> why = refusal(rt, name, target); !why.empty()) {
      msg(rt, why);
      continue;
    }
    if (target.target == OutputTarget::Regular) {
      // The first choice, "No", is the one highlighted; only "Yes" replaces.
      const bool no = messyn(rt, shownName(target.path) + " exists. Replace it ?", "No", "Yes");
      if (no || rt.keyboard.lastKey() == key::Esc) continue;
    }
    return target.path;
  }
}

}  // namespace qd
