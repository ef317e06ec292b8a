#pragma once

#include <string>
#include <vector>

#include "stats/stats_figures.h"
#include "stats/stats_options.h"

// Everything an output of the summary is made from, and the three outputs: TextSummary in
// text_summary.cpp, JsonSummary in json_summary.cpp, HtmlPage in html_page.cpp.

namespace vintrel {

inline constexpr std::size_t kSummaryTopCount = 10;
inline constexpr std::size_t kPageTopCount = 20;

struct StatsReport {
  std::string database;
  FilterText filterText;
  const StatsSummary* summary;
  StatsFigures figures;
};

std::string TextSummary(const StatsReport& report);
std::string JsonSummary(const StatsReport& report);
std::string HtmlPage(const StatsReport& report);

}  // namespace vintrel
