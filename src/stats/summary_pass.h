#pragma once

#include <cstdint>
#include <string>

#include "stats/record_filter.h"
#include "stats/stats_summary.h"

// The one pass of the summary over the records. A large database is cut into a few parts of
// whole records, each counted by a thread of its own into tables of its own, and the counts are
// added up at the end; every record is still read once.

namespace vintrel {

inline constexpr unsigned kMostPassThreads = 4;
inline constexpr std::uint64_t kLeastPartBytes = std::uint64_t{16} << 20;

// How many threads count a database of `bytes`: one per kLeastPartBytes, no more than the
// processors (`processors`, 0 when unknown) nor kMostPassThreads; `wanted` (0: not set) sets
// the number instead, up to the parts there are.
unsigned PassThreads(std::uint64_t bytes, unsigned processors, unsigned wanted);

// The value of VINTREL_STATS_THREADS, 0 when it is not set or not a number from 1 to 64.
unsigned WantedPassThreads();

void CountSummary(const std::string& path, const RecordFilter& filter, StatsSummary& summary);

}  // namespace vintrel
