// The page options of quilldoc print for PDF output: --format, --paper,
// --margins and --orientation.
#pragma once

#include <string>

#include "batch/options.h"
#include "platform/pdf/page_setup.h"
#include "printing/output_format.h"

namespace qd::batch {

inline constexpr OptionSpec kFormatOption{"format", OptionSpec::Arg::Required, 0};
inline constexpr OptionSpec kPaperOption{"paper", OptionSpec::Arg::Required, 0};
inline constexpr OptionSpec kMarginsOption{"margins", OptionSpec::Arg::Required, 0};
inline constexpr OptionSpec kOrientationOption{"orientation", OptionSpec::Arg::Required, 0};

// --format text|pdf; without it the output name decides (".pdf" in any case
// is PDF). Throws UsageError.
printing::LetterFormat formatOption(const ParsedArgs& args, const std::string& output);

// The page setup of the options: the paper (libpaper's system paper unless
// --paper names one or gives WIDTHxHEIGHT in mm), margins in mm (default
// 20), the orientation (auto), `columns` characters a line. Throws
// UsageError.
pdf::PageSetup pageSetupOptions(const ParsedArgs& args, int columns);

// True when any page option is given (they apply to PDF output only).
bool hasPageOptions(const ParsedArgs& args);

// A warning for a font too small to read comfortably, "" when it is not.
std::string legibilityWarning(const pdf::PageLayout& layout, int columns, const pdf::PageSetup& setup);

}  // namespace qd::batch
