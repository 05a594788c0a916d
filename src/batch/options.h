// The command line of a batch command, read the GNU way: long options
// ("--form NAME", "--form=NAME", any unambiguous beginning of a name),
// a few one-letter ones ("-o FILE", "-oFILE", "-qf"), options and operands
// in any order, and "--" ending the options. Every fault is a UsageError
// that names the option.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qd::batch {

struct OptionSpec {
  enum class Arg { None, Required, Optional };  // Optional: only as "--name=value"
  std::string_view name;                        // without the leading "--"
  Arg arg = Arg::None;
  char letter = 0;  // one-letter form, 0 for none
};

// One option as given: its spec's name and, when it takes one, its value.
struct GivenOption {
  std::string_view name;
  std::optional<std::string> value;
};

struct ParsedArgs {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> operands;

  bool has(std::string_view name) const;
  // The value of the last occurrence (a later option overrides an earlier
  // one, as usual); nothing when the option was not given or has no value.
  std::optional<std::string> value(std::string_view name) const;
};

// Throws UsageError. "--help" and "-h" are always known.
ParsedArgs parseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

// The whole number given to option `name`, from `least` to `most`; anything
// else is a UsageError naming the range.
std::uint64_t numberOption(const ParsedArgs& args, std::string_view name, std::uint64_t least, std::uint64_t most);

}  // namespace qd::batch
