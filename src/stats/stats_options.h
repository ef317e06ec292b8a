#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stats/ledger_rows.h"
#include "stats/record_filter.h"

// The command line of vintrel-stats.

namespace vintrel {

enum class StatsOutput { kText, kCsv, kJson, kHtml, kHelp, kVersion };

// The filters as typed (code page 437, as every text inside), for the outputs to show what they
// were made from; a name filter given blank is a blank name, not an absent one.
struct FilterText {
  std::string from, to, kind;  // empty: not given
  std::optional<std::string> user, file;
};

// What is shown: the summary, a ledger, the store's health, or its audit against archives.
enum class StatsView { kSummary, kUsers, kFiles, kCheck, kAudit };

struct StatsOptions {
  std::string database;  // empty: TALVEX.DAT here, in any letter case
  StatsOutput output = StatsOutput::kText;
  StatsView view = StatsView::kSummary;
  LedgerSort sort = LedgerSort::kDownloads;
  bool sortGiven = false;
  std::size_t top = 0;  // rows of a ledger; 0: the output's default
  bool neverDownloaded = false;
  std::string htmlFile;   // "-": standard output
  bool csvExact = false;  // CSV text as stored, without the guard against formulas
  RecordFilter filter;
  FilterText filterText;
  std::vector<std::string> archives;  // --audit, in the order given
};

// The arguments as the system gave them (the locale's character set); raises kBadArgument,
// naming the argument, for anything it cannot take.
StatsOptions ParseStatsArguments(const std::vector<std::string_view>& arguments);

// The usage lines (also after a bad argument), and the whole help.
extern const char* const kStatsUsage;
extern const char* const kStatsHelp;
std::string StatsVersionText();

}  // namespace vintrel
