// GNU-style option parsing for the batch commands.
#include "batch/options.h"

#include <algorithm>
#include <charconv>

#include "batch/batch_errors.h"

namespace qd::batch {

namespace {

// Splits the words of a command line into options and operands, checked against the specs the
// command supplies. parseArgs walks the words once and resolves each option through findLong or
// findLetter; the commands then query the result with has, value and numberOption. The names in
// the result are views taken from the specs, so the text behind those must outlive it.
const OptionSpec kHelp{"help", OptionSpec::Arg::None, 'h'};

// The option a long name stands for: named whole, or by a beginning no other option shares.
const OptionSpec& findLong(std::string_view name, const std::vector<OptionSpec>& specs) {
  const OptionSpec* prefixMatch = nullptr;
  bool ambiguous = false;
  // Returns true only for the whole name, which ends the search at once: --form is found even when
  // a longer name beginning the same way came earlier. A mere beginning is remembered while the
  // search goes on.
  auto consider = [&](const OptionSpec& s) -> bool {
    if (s.name == name) return true;
    if (s.name.substr(0, name.size()) == name) {
      ambiguous = prefixMatch != nullptr && prefixMatch->name != s.name;
      if (!prefixMatch) prefixMatch = &s;
    }
    return false;
  };
  // Help takes part in the prefix search too, so a shortened name can collide with it.
  if (consider(kHelp)) return kHelp;
  for (const OptionSpec& s : specs) {
    if (consider(s)) return s;
  }
  if (ambiguous) throw UsageError("option '--" + std::string(name) + "' is ambiguous");
  if (!prefixMatch) throw UsageError("unknown option '--" + std::string(name) + "'");
  return *prefixMatch;
}

const OptionSpec& findLetter(char letter, const std::vector<OptionSpec>& specs) {
  // Tested before the specs, so a command cannot give this letter another meaning.
  if (letter == kHelp.letter) return kHelp;
  const auto it = std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.letter == letter; });
  if (it == specs.end()) throw UsageError(std::string("unknown option '-") + letter + "'");
  return *it;
}

}  // namespace

bool ParsedArgs::has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(), [&](const GivenOption& o) { return o.name == name; });
}

std::optional<std::string> ParsedArgs::value(std::string_view name) const {
  // The search stops at the last occurrence even if that one has no value; an earlier value is not
  // brought back.
  for (auto it = options.rbegin(); it != options.rend(); ++it) {
    if (it->name == name) return it->value;
  }
  return std::nullopt;
}

ParsedArgs parseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
  ParsedArgs out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      // Later words become operands untouched, even those that start with a dash.
      out.operands.insert(out.operands.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      // The first equals sign divides name from value: --form=A=B gives form the value A=B. The
      // word starts with two dashes, so eq - 2 cannot wrap below zero.
      const std::size_t eq = a.find('=');
      const std::string_view name = std::string_view(a).substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const OptionSpec& spec = findLong(name, specs);
      GivenOption given{spec.name, std::nullopt};
      if (eq != std::string::npos) {
        if (spec.arg == OptionSpec::Arg::None)
          throw UsageError("option '--" + std::string(spec.name) + "' takes no value");
        // "--form=" gives an empty value, which is different from no value.
        given.value = a.substr(eq + 1);
      } else if (spec.arg == OptionSpec::Arg::Required) {
        if (i + 1 >= args.size()) throw UsageError("option '--" + std::string(spec.name) + "' needs a value");
        // The next word is taken whatever it looks like, so "--form --to" makes --to the form's
        // value. An option with an optional value never gets here and leaves the next word alone.
        given.value = args[++i];
      }
      out.options.push_back(std::move(given));
      continue;
    }
    if (a.size() > 1 && a[0] == '-') {
      // One or more letters; a letter that takes a value takes the rest of
      // the word, or the next word.
      for (std::size_t k = 1; k < a.size(); ++k) {
        const OptionSpec& spec = findLetter(a[k], specs);
        GivenOption given{spec.name, std::nullopt};
        if (spec.arg == OptionSpec::Arg::Required) {
          // In -qoFILE, q is stored as a flag and o takes FILE; the break below then keeps the
          // letters of FILE from being read as options.
          if (k + 1 < a.size()) {
            given.value = a.substr(k + 1);
          } else if (i + 1 < args.size()) {
            given.value = args[++i];
          } else {
            throw UsageError(std::string("option '-") + a[k] + "' needs a value");
          }
          out.options.push_back(std::move(given));
          break;
        }
        out.options.push_back(std::move(given));
      }
      continue;
    }
    out.operands.push_back(a);  // "-" alone is an operand (standard output)
  }
  return out;
}

// The option must have been given with a value, so callers test has first.
std::uint64_t numberOption(const ParsedArgs& args, std::string_view name, std::uint64_t least, std::uint64_t most) {
  const std::string text = *args.value(name);
  std::uint64_t n = 0;
  // from_chars stops at the first character that is no digit: for "80x" end points at the x, and
  // the comparison with the text's end refuses it. A sign or leading blank fails as well, and a
  // number too large sets ec.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < least || n > most)
    throw UsageError("--" + std::string(name) + " '" + text + "': give a number from " + std::to_string(least) +
                     " to " + std::to_string(most));
  return n;
}

}  // namespace qd::batch
