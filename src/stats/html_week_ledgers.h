#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "stats/ledger_rows.h"

// The page's parts for the board's week and the ledgers.

namespace vintrel {

// A 7 x 24 grid of cells (<rect class="cell">, Monday on top, hour 0 on the left) shaded by
// their count, each count in its cell's title, the records left out said under it, and the
// numbers again in a <details> table.
void AppendWeekHeatMap(std::string& out,
                       const std::array<std::array<std::uint64_t, 24>, 7>& weekHours,
                       std::uint64_t leftOut);

// A name's table cell, as every table of the page shows one: its stored bytes, wrapped
// anywhere, blanks kept.
void AppendNameCell(std::string& out, const std::string& key);

// The users ranked by ratio, and the oldest uploads that nobody downloaded since.
void AppendRatioTable(std::string& out, const std::vector<UserLedgerRow>& users);
void AppendPruneTable(std::string& out, const std::vector<FileLedgerRow>& files);

}  // namespace vintrel
