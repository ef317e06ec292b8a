#pragma once

#include <string>

#include "stats/record_filter.h"
#include "stats/stats_summary.h"

// The pass of the summary over the selected records, on the caller's thread. A board whose
// records are out of date order may need a second pass, over the same records, for the
// downloads since a file's first upload.

namespace vintrel {

void CountSummary(const std::string& path, const RecordFilter& filter, StatsSummary& summary);

}  // namespace vintrel
