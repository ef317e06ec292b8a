#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stats/ledger_rows.h"
#include "stats/record_filter.h"

// The command line of vintrel-stats.

namespace vintrel {

enum class StatsOutput { kText, kCsv, kJson, kHtml, kHelp };

// The filters as typed, for the outputs to show what they were made from.
struct FilterText {
  std::string from, to, user, file, kind;
};

// What is shown: the summary, a ledger, or the store's health.
enum class StatsView { kSummary, kUsers, kFiles, kCheck };

struct StatsOptions {
  std::string database;  // empty: TALVEX.DAT here, in any letter case
  StatsOutput output = StatsOutput::kText;
  StatsView view = StatsView::kSummary;
  LedgerSort sort = LedgerSort::kDownloads;
  bool sortGiven = false;
  std::size_t top = 0;  // rows of a ledger; 0: the output's default
  bool neverDownloaded = false;
  std::string htmlFile;
  RecordFilter filter;
  FilterText filterText;
};

// Raises kBadArgument, naming the argument, for anything it cannot take.
StatsOptions ParseStatsArguments(const std::vector<std::string_view>& arguments);

extern const char* const kStatsUsage;

}  // namespace vintrel
