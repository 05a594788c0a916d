// --records LIST of quilldoc print: record numbers and ranges ("3,7,10-14").
#pragma once

#include <string_view>

#include "printing/record_selection.h"

namespace qd::batch {

using printing::RecordRanges;

// Sorted, joined ranges. Throws UsageError for a list that is not numbers
// and ranges.
RecordRanges parseRecordList(std::string_view list);

}  // namespace qd::batch
