#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stats/stats_options.h"
#include "stats/stats_summary.h"

// The texts every output of vintrel-stats shows alike: counts, the summary's labelled figures,
// record numbers, the selection, columns and dates, and the names of the weekdays.

namespace vintrel {

// A count with its thousands grouped by commas: 1,234,567.
std::string GroupedCount(std::uint64_t count);

// A sum of sizes or speeds as a whole number (rounded), grouped the same way; "-" for none.
std::string GroupedVolume(double value);

// The digits of a sum of sizes or speeds exactly as added up, for CSV and JSON: 1234567 or
// 2.5, never an exponent.
std::string VolumeDigits(double value);

// The average of `count` speeds adding up to `sum`; 0 for none.
inline double AverageSpeed(double sum, std::uint64_t count) {
  return count == 0 ? 0 : sum / static_cast<double>(count);
}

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

// `text` right-aligned in `width` columns, one a byte; a longer text as it is.
std::string AlignedRight(const std::string& text, std::size_t width);

// A DateOrder as MM-DD-YYYY, "-" for none (0).
std::string BoardDateOrDash(int order);

// Monday first, as the week is counted.
inline constexpr const char* kWeekdayNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

}  // namespace vintrel
