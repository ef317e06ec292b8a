#pragma once

#include <string>

#include "stats/ledger_rows.h"
#include "stats/stats_options.h"

// The user and the file ledger as text, CSV and JSON.

namespace vintrel {

inline constexpr std::size_t kLedgerTextTop = 50;

struct LedgerReport {
  std::string database;
  FilterText filterText;
  const StatsSummary* summary;
  LedgerSort sort;
  std::size_t top;  // kAllRows for all
  bool neverDownloaded;
  bool csvExact = false;  // CSV text as stored, without the guard against formulas
};

std::string UserLedgerText(const LedgerReport& report);
std::string UserLedgerCsv(const LedgerReport& report);
std::string UserLedgerJson(const LedgerReport& report);

std::string FileLedgerText(const LedgerReport& report);
std::string FileLedgerCsv(const LedgerReport& report);
std::string FileLedgerJson(const LedgerReport& report);

// The name --sort takes for a sort, and how the text says it.
const char* SortName(LedgerSort sort);

}  // namespace vintrel
