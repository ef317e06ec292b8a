#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "database/transfer_record.h"
#include "stats/name_keys.h"
#include "stats/name_table.h"
#include "stats/stored_date.h"

// The counts of one pass over the selected records, and what the outputs take from them.

namespace vintrel {

struct UserCounts {
  std::uint64_t downloads;
  std::uint64_t uploads;
};

struct KindCounts {
  std::uint64_t downloads = 0;
  std::uint64_t uploads = 0;
  std::uint64_t neither = 0;
};

inline std::uint64_t Transfers(const KindCounts& counts) {
  return counts.downloads + counts.uploads + counts.neither;
}

inline constexpr int kYearCount = 10000;

// The board's years: a valid date outside them (a year 0000 or 9999 a broken log line left) is
// counted as such, and no chart or table of years spans it.
inline constexpr int kFirstBoardYear = 1980;
// How many of the record numbers of such dates the outputs show.
inline constexpr std::size_t kShownRecordNumbers = 5;
inline constexpr int kMonthSlots = kYearCount * 12;

// The last valid stored date counted and where it counts: records come in time order, so most
// repeat the date of the record before them, and one comparison replaces checking the date.
struct DateMemo {
  std::uint64_t stored = 0;
  int order = 0;      // its DateOrder; 0 while nothing is held
  int monthSlot = 0;  // -1: a date outside the board's years
};

struct StatsSummary {
  std::uint64_t recordsRead = 0;   // whole records in the file
  std::uint64_t partialBytes = 0;  // bytes past the last whole record, left out
  KindCounts kinds;                // the selected records
  std::uint64_t invalidDates = 0;
  std::uint64_t invalidTimes = 0;
  std::uint64_t outsideYears = 0;           // valid dates outside the board's years
  std::vector<std::uint64_t> firstOutside;  // the record numbers of the first of them
  int lastBoardYear = kYearCount - 1;       // the caller's: the current year + 1
  int firstDate = 0;  // DateOrder of the earliest date of the board's years, 0 when there is none
  int lastDate = 0;
  // Per month of every year 0 to 9999: 120,000 slots (2.9 MB), the same for every database.
  std::vector<KindCounts> months = std::vector<KindCounts>(kMonthSlots);
  std::array<std::uint64_t, 24> hours{};
  NameTable<kUserKeyWidth, UserCounts> users;
  NameTable<kFileKeyWidth, KindCounts> files;
  DateMemo dateMemo;  // state of the pass, not a figure
  // Where record numbers count from: the block being counted, and its first record's number.
  const TransferRecord* numberedBlock = nullptr;
  std::uint64_t numberedFrom = 1;
};

inline void CountKind(KindCounts& counts, char kind) {
  if (kind == 'D') {
    ++counts.downloads;
  } else if (kind == 'U') {
    ++counts.uploads;
  } else {
    ++counts.neither;
  }
}

// Counts selected records: one, a run of them in a block, or the ones a filter let through.
void CountRecord(StatsSummary& summary, const TransferRecord& record);
void CountRecords(StatsSummary& summary, const TransferRecord* records, std::size_t count);
void CountRecords(StatsSummary& summary, const TransferRecord* const* records, std::size_t count);

// Adds the counts of `part`, counted over other records, to `summary`: as if one pass had
// counted both. The records read and the partial bytes are the caller's to add.
void MergeSummary(StatsSummary& summary, const StatsSummary& part);

// What the outputs show, taken from the counts once the pass is over.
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
};

struct StatsFigures {
  std::vector<YearCounts> years;           // the years that have records
  std::vector<MonthCounts> months;         // every month from the first date's to the last date's
  std::vector<RankedName> topFiles;        // by transfers
  std::vector<RankedName> topDownloaders;  // by downloads, users with none left out
  std::vector<RankedName> topUploaders;
};

// Ties are broken by the key's bytes, so the order is the same on every run.
StatsFigures FiguresOf(const StatsSummary& summary, std::size_t topCount);

// A DateOrder as MM-DD-YYYY and as YYYY-MM-DD.
std::string BoardDateText(int order);
std::string IsoDateText(int order);

}  // namespace vintrel
