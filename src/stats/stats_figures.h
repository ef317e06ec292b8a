#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "stats/stats_summary.h"

// What the outputs show, taken from the counts once the pass is over.

namespace vintrel {

struct RankedName {
  std::string key;  // stored bytes, padding dropped
  std::uint64_t count;
  KindCounts kinds;  // files only
};

struct YearCounts {
  int year;
  KindCounts kinds;
};

struct MonthCounts {
  int year;
  int month;
  KindCounts kinds;
  std::uint64_t users = 0;  // distinct users with a record in the month
  double bytes = 0;         // the sizes known
};

struct DayCounts {
  int order;  // DateOrder
  KindCounts kinds;
};

// The longest span of dates the page shows day by day.
inline constexpr int kMostChartDays = 92;

struct StatsFigures {
  std::vector<YearCounts> years;           // the years that have records
  std::vector<MonthCounts> months;         // every month from the first date's to the last date's
  std::vector<DayCounts> days;             // every day of the span, when it is short enough
  std::vector<RankedName> topFiles;        // by transfers
  std::vector<RankedName> topDownloaders;  // by downloads, users with none left out
  std::vector<RankedName> topUploaders;
};

// Ties are broken by the key's bytes, so the order is the same on every run.
StatsFigures FiguresOf(const StatsSummary& summary, std::size_t topCount);

}  // namespace vintrel
