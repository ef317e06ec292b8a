#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "stats/stats_figures.h"

// The page's charts as inline SVG. Bars are placed in percent of the plot's width and in pixels
// of its height, so they fill any width while the labels keep their size: readable at 400 px as
// at 1280 px, and on paper. The scale stands in an SVG of its own beside the plot, so no label
// ever lies on a bar; under the plot the axis's name, a legend that says what is counted, and
// the chart's numbers as a table in a <details>.

namespace vintrel {

// One bar (a <g class="bar">) per month from the first to the last, downloads, uploads and
// records of neither kind stacked.
void AppendMonthChart(std::string& out, const std::vector<MonthCounts>& months);

// One bar per hour 0 to 23, of every transfer with a valid time.
void AppendHourChart(std::string& out, const std::array<std::uint64_t, 24>& hours);

// One bar (data-day="YYYY-MM-DD") per day of a short span, kinds stacked as for the months.
void AppendDayChart(std::string& out, const std::vector<DayCounts>& days);

// One bar (data-weekday="Mon" ...) per weekday, Monday first.
void AppendWeekdayChart(std::string& out, const std::array<std::uint64_t, 7>& weekdays);

// One bar per month of one figure: the uploads, or the distinct users.
void AppendUploadsPerMonth(std::string& out, const std::vector<MonthCounts>& months);
void AppendUsersPerMonth(std::string& out, const std::vector<MonthCounts>& months);
// The sizes known, in whole bytes.
void AppendBytesPerMonth(std::string& out, const std::vector<MonthCounts>& months);

// The step between the chart's grid lines: the smallest of 1, 2, 2.5 and 5 times a power of ten
// (a whole number) that is at least a quarter of `highest`, so that one to four steps cover it.
std::uint64_t GridStep(std::uint64_t highest);

}  // namespace vintrel
