#pragma once

#include <string>
#include <vector>

#include "stats/stats_options.h"
#include "stats/stats_summary.h"

// Everything an output of the summary is made from.

namespace vintrel {

inline constexpr std::size_t kSummaryTopCount = 10;
inline constexpr std::size_t kPageTopCount = 20;

struct StatsReport {
  std::string database;
  FilterText filterText;
  const StatsSummary* summary;
  StatsFigures figures;
};

// A count with its thousands grouped by commas: 1,234,567.
std::string GroupedCount(std::uint64_t count);

// The figures of the summary, labelled, in the order every output shows them.
struct LabelledFigure {
  const char* label;
  std::string value;
};
// "Outside board's years" counts valid dates before 1980 or after the current year + 1; the
// figure after it names the first records that hold one.
std::vector<LabelledFigure> SummaryFigures(const StatsSummary& summary);
inline constexpr const char* kOutsideRecordsLabel = "  their first records";

// Record numbers as a list: 12, 1,024, 5,000.
std::string RecordNumbersText(const std::vector<std::uint64_t>& numbers);

// The filters as the command line gave them (stored bytes), "all records" without any.
std::string SelectionText(const FilterText& filters);

std::string TextSummary(const StatsReport& report);
std::string JsonSummary(const StatsReport& report);
std::string HtmlPage(const StatsReport& report);

}  // namespace vintrel
