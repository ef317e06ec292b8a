#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "database/transfer_record.h"
#include "stats/length_change.h"
#include "stats/name_keys.h"
#include "stats/name_table.h"
#include "stats/stored_date.h"
#include "stats/user_month_days.h"

// The counts of one pass over the selected records: counted in summary_counting.cpp, the counts
// of two parts added up in summary_merge.cpp.

namespace vintrel {

// The counters of a name fill one aligned cache line, so that a lookup's one fetch brings all of
// them (counts of 32 bits: a name would need more transfers than a 266 GB database holds records).
//
// Where a record stands in time, for the figures that go by it whatever order the file holds the
// records in: its date and minute of the day. A time that is not valid stands after every time of
// its date, and a record without a valid date of the board's years after every dated one
// (kUndated); records of one moment keep the order of the file.
inline constexpr std::uint64_t kUndated = UINT64_MAX;

inline std::uint64_t MomentOf(int order, int minute) {
  if (order == 0) return kUndated;
  return static_cast<std::uint64_t>(order) * 1441 +
         static_cast<std::uint64_t>(minute < 0 ? 1440 : minute);
}

inline int DateOfMoment(std::uint64_t moment) {
  return moment == kUndated ? 0 : static_cast<int>(moment / 1441);
}

inline int MinuteOfMoment(std::uint64_t moment) {
  return static_cast<int>(moment % 1441);
}

// A user's counters, which the user ledger is made from. Dates are DateOrders, 0 while none.
struct alignas(64) UserCounts {
  std::uint32_t downloads = 0;
  std::uint32_t uploads = 0;
  int firstDate = 0;  // the earliest and latest valid date
  int lastDate = 0;
  std::uint32_t days = 0;    // distinct dates with a transfer (the summary's userDays)
  int previousDate = 0;      // the date of the user's latest record so far: marked already
  std::uint32_t speeds = 0;  // records with a known speed
  double bytes = 0;          // the sizes known, added up
  double speedSum = 0;
};

inline constexpr std::uint32_t kNoUploader = UINT32_MAX;

struct KindCounts {
  std::uint64_t downloads = 0;
  std::uint64_t uploads = 0;
  std::uint64_t neither = 0;
};

inline std::uint64_t Transfers(const KindCounts& counts) {
  return counts.downloads + counts.uploads + counts.neither;
}

// A file's counters, which the file ledger is made from. Its first upload is the earliest by
// moment; a download counts since it when it stands after it.
struct alignas(64) FileCounts {
  std::uint32_t downloads = 0;
  std::uint32_t uploads = 0;
  std::uint32_t neither = 0;
  std::uint32_t downloadsSinceUpload = 0;
  std::uint32_t uploader = kNoUploader;  // the first upload's user, an index of `users`
  std::uint32_t undatedDownloads = 0;    // downloads of no moment, which stand after any upload
  // The dated downloads on the date of the last one, and the earliest minute among them: a first
  // upload of that date before that minute has them all after it.
  std::uint32_t lastDateDownloads = 0;
  std::uint16_t lastDateEarliest = 0;
  // An earlier upload came after downloads that stand after it: the downloads since the upload
  // are counted again in a second pass.
  bool recount = false;
  std::uint64_t firstUpload = 0;        // its moment, while `uploader` is set
  std::uint64_t firstUploadRecord = 0;  // and its record number
  std::uint64_t lastDownload = 0;       // the latest moment of a dated download, 0 for none
  double bytes = 0;                     // the sizes known, added up
};

inline int FirstUploadDate(const FileCounts& file) {
  return file.uploader == kNoUploader ? 0 : DateOfMoment(file.firstUpload);
}

inline int LastDownloadDate(const FileCounts& file) {
  return DateOfMoment(file.lastDownload);
}

inline KindCounts KindsOf(const FileCounts& file) {
  return {file.downloads, file.uploads, file.neither};
}

// The seventh and eighth numbers of a log line: on a board's log the file's size in bytes and the
// line's speed. Zero, which the import stores for a field without a number, means unknown, and so
// does a value no size or speed can be (negative, infinite, not a number).
inline bool KnownVolume(float value) {
  return value > 0 && value <= 3.4e38f;
}

struct VolumeCounts {
  double bytes = 0;         // exact for whole sizes to 2^53, far beyond a float's 2^24
  std::uint64_t sized = 0;  // records with a known size
  double speedSum = 0;
  std::uint64_t speeds = 0;  // records with a known speed
};

inline constexpr int kYearCount = 10000;

// How many of the record numbers of such dates the outputs show.
inline constexpr std::size_t kShownRecordNumbers = 5;
inline constexpr int kMonthSlots = kYearCount * 12;

// Days of the years 1980 to 2099 are counted one by one, for the page's chart of a short span:
// 31 slots a month, so a slot is found without calendar arithmetic.
inline constexpr int kFirstDayYear = 1980;
inline constexpr int kDayYears = 120;
inline constexpr int kDaySlots = kDayYears * 12 * 31;

inline int DaySlotOf(const CalendarDate& date) {
  if (date.year < kFirstDayYear || date.year >= kFirstDayYear + kDayYears) return -1;
  return ((date.year - kFirstDayYear) * 12 + date.month - 1) * 31 + date.day - 1;
}

// The slot of a DateOrder's month: year * 12 + month - 1.
inline int MonthSlotOf(int order) {
  return order / 10000 * 12 + order / 100 % 100 - 1;
}

// The last valid stored date counted and where it counts: records come in time order, so most
// repeat the date of the record before them, and one comparison replaces checking the date.
struct DateMemo {
  std::uint64_t stored = 0;
  int order = 0;      // its DateOrder; 0 while nothing is held
  int monthSlot = 0;  // -1: a date outside the board's years
  int weekday = 0;    // 0 Monday to 6 Sunday
  int daySlot = -1;   // -1 outside the years counted by day
};

struct StatsSummary {
  std::uint64_t recordsRead = 0;   // whole records in the file
  std::uint64_t partialBytes = 0;  // bytes past the last whole record, left out
  LengthChange lengthChange;
  KindCounts kinds;  // the selected records
  std::uint64_t invalidDates = 0;
  std::uint64_t invalidTimes = 0;
  std::uint64_t outsideYears = 0;           // valid dates outside the board's years
  std::vector<std::uint64_t> firstOutside;  // the record numbers of the first of them
  int lastBoardYear = kYearCount - 1;       // the caller's: the current year + 1
  int firstDate = 0;  // DateOrder of the earliest date of the board's years, 0 when there is none
  int lastDate = 0;
  // Per month of every year 0 to 9999: 120,000 slots (2.9 MB), the same for every database.
  std::vector<KindCounts> months = std::vector<KindCounts>(kMonthSlots);
  std::vector<KindCounts> days = std::vector<KindCounts>(kDaySlots);  // 1 MB
  std::array<std::uint64_t, 24> hours{};
  // The records of a valid date in the board's years by weekday (Monday first) and hour; those of
  // such a date without a valid time by weekday alone.
  std::array<std::array<std::uint64_t, 24>, 7> weekHours{};
  std::array<std::uint64_t, 7> weekdaysWithoutTime{};
  NameTable<kUserKeyWidth, UserCounts> users;
  NameTable<kFileKeyWidth, FileCounts> files;
  UserMonthDays userDays;  // the days of every user, as a set
  // The distinct users of each month slot: the entries of userDays of that month.
  std::vector<std::uint32_t> monthUsers = std::vector<std::uint32_t>(kMonthSlots);
  VolumeCounts volume;
  std::vector<double> monthBytes = std::vector<double>(kMonthSlots);  // 1 MB
  bool recount = false;  // some file's downloads since its upload may be counted again
  std::vector<std::uint64_t> recountHashes;  // RecountedHashes, for the second pass
  DateMemo dateMemo;                         // state of the pass, not a figure
  // Where record numbers count from: the block being counted, and its first record's number.
  const TransferRecord* numberedBlock = nullptr;
  std::uint64_t numberedFrom = 1;
};

// Without a branch: uploads and downloads come in no order a processor could foresee.
inline void CountKind(KindCounts& counts, char kind) {
  std::uint64_t download = kind == 'D';
  std::uint64_t upload = kind == 'U';
  counts.downloads += download;
  counts.uploads += upload;
  counts.neither += 1 - download - upload;
}

// The records of a valid date in the board's years by weekday, Monday first.
inline std::array<std::uint64_t, 7> Weekdays(const StatsSummary& summary) {
  std::array<std::uint64_t, 7> weekdays = summary.weekdaysWithoutTime;
  for (std::size_t day = 0; day < weekdays.size(); ++day)
    for (std::uint64_t count : summary.weekHours[day]) weekdays[day] += count;
  return weekdays;
}

// The selected records the week leaves out: those without a valid date of the board's years,
// and for the weekday and hour table also those without a valid time.
inline std::uint64_t WeekdaysLeftOut(const StatsSummary& summary) {
  std::uint64_t dated = 0;
  for (std::uint64_t count : Weekdays(summary)) dated += count;
  return Transfers(summary.kinds) - dated;
}

inline std::uint64_t WeekHoursLeftOut(const StatsSummary& summary) {
  std::uint64_t inGrid = 0;
  for (const auto& day : summary.weekHours)
    for (std::uint64_t count : day) inGrid += count;
  return Transfers(summary.kinds) - inGrid;
}

// Counts selected records: a run of them in a block, or the ones a filter let through.
void CountRecords(StatsSummary& summary, const TransferRecord* records, std::size_t count);
void CountRecords(StatsSummary& summary, const TransferRecord* const* records, std::size_t count);

// Counts the downloads since the first upload again for the files marked to be, over the same
// records as the pass, numbered the same way; once the pass is over.
void RecountSinceUpload(StatsSummary& summary, const TransferRecord* const* records,
                        std::size_t count);

// The files to count again, as bits of their key hashes: a record of another file is passed by
// after its hash; an empty set when none is to be counted again.
std::vector<std::uint64_t> RecountedHashes(const StatsSummary& summary);

}  // namespace vintrel
