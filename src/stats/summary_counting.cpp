#include <algorithm>
#include <cstring>

#include "stats/stats_summary.h"

// Records are counted a group at a time: first the parts that need no table, with the slots of
// the group's user and file keys fetched meanwhile, then the lookups, fetching the counters they
// find, then the counting. A table of many names is far larger than the cache, and a lookup that
// waits for its slot and counters alone costs trips to memory per record; fetched together, those
// trips overlap.

namespace vintrel {

namespace {

constexpr std::size_t kGroupRecords = 32;

struct GroupKeys {
  UserKey users[kGroupRecords];
  FileKey files[kGroupRecords];
  std::uint32_t userHashes[kGroupRecords];
  std::uint32_t fileHashes[kGroupRecords];
};

void NoteOutsideYears(StatsSummary& summary, const TransferRecord& record) {
  ++summary.outsideYears;
  if (summary.firstOutside.size() >= kShownRecordNumbers || summary.numberedBlock == nullptr)
    return;
  summary.firstOutside.push_back(summary.numberedFrom +
                                 static_cast<std::uint64_t>(&record - summary.numberedBlock));
}

// The date, the time and the kind, which need no name table; returns the record's DateOrder, 0
// when its date is not valid or lies outside the board's years.
[[gnu::always_inline]] inline int CountPlainFields(StatsSummary& summary,
                                                   const TransferRecord& record, char kind) {
  CountKind(summary.kinds, kind);
  DateMemo& memo = summary.dateMemo;
  std::uint64_t stored;
  std::memcpy(&stored, record.bytes.data() + kDateField.offset, sizeof stored);
  if (memo.order == 0 || stored != memo.stored) {
    CalendarDate date;
    if (!ParseStoredDate(Field(record, kDateField), date)) {
      ++summary.invalidDates;
      memo.order = 0;
    } else if (date.year < kFirstBoardYear || date.year > summary.lastBoardYear) {
      memo = {stored, DateOrder(date), -1};
    } else {
      memo = {stored, DateOrder(date), date.year * 12 + date.month - 1, Weekday(date),
              DaySlotOf(date)};
      if (summary.firstDate == 0 || memo.order < summary.firstDate) summary.firstDate = memo.order;
      if (memo.order > summary.lastDate) summary.lastDate = memo.order;
    }
  }
  if (memo.order != 0) {
    if (memo.monthSlot >= 0) {
      CountKind(summary.months[memo.monthSlot], kind);
      if (memo.daySlot >= 0) CountKind(summary.days[memo.daySlot], kind);
    } else {
      NoteOutsideYears(summary, record);
    }
  }
  int hour = StoredHour(Field(record, kTimeField));
  bool dated = memo.order != 0 && memo.monthSlot >= 0;
  if (hour >= 0) {
    ++summary.hours[hour];
    if (dated) ++summary.weekHours[memo.weekday][hour];
  } else {
    ++summary.invalidTimes;
    if (dated) ++summary.weekdaysWithoutTime[memo.weekday];
  }
  return memo.monthSlot >= 0 ? memo.order : 0;
}

// A user's record of a valid date. Records mostly come in time order, so most repeat the date of
// the user's record before and change nothing.
// Mostly without a branch, as whether a user's date changes is as hard to foresee as the kind.
void CountUserDate(StatsSummary& summary, UserCounts& user, int order) {
  user.days += order != user.previousDate;
  user.firstSeen = user.firstSeen != 0 ? user.firstSeen : order;
  user.firstDate = user.firstDate != 0 && user.firstDate < order ? user.firstDate : order;
  user.lastDate = std::max(user.lastDate, order);
  // A user's next record is seldom in another month: a branch the processor foresees.
  if (order / 100 != user.previousDate / 100) ++summary.monthUsers[MonthSlotOf(order)];
  user.previousDate = order;
}

void CountFile(FileCounts& file, char kind, std::uint32_t user, int order) {
  bool download = kind == 'D';
  bool upload = kind == 'U';
  file.downloads += download;
  file.uploads += upload;
  file.neither += !download && !upload;
  bool uploaded = file.uploader != kNoUploader;
  file.downloadsSinceUpload += download && uploaded;
  int latest = std::max(file.lastDownloadDate, order);
  file.lastDownloadDate = download ? latest : file.lastDownloadDate;
  if (upload && !uploaded) [[unlikely]] {
    file.uploader = user;
    file.firstUploadDate = order;
  }
}

void CountGroup(StatsSummary& summary, const TransferRecord* const* records, std::size_t count) {
  GroupKeys keys;
  for (std::size_t i = 0; i < count; ++i) {
    keys.userHashes[i] = MakeHashedUserKey(*records[i], keys.users[i]);
    PrefetchSlot(summary.users, keys.userHashes[i]);
    keys.fileHashes[i] = MakeHashedFileKey(*records[i], keys.files[i]);
    PrefetchSlot(summary.files, keys.fileHashes[i]);
  }
  int dates[kGroupRecords];
  for (std::size_t i = 0; i < count; ++i)
    dates[i] = CountPlainFields(summary, *records[i], records[i]->bytes[kKindField.offset]);
  // The lookups, each fetching the counters it found for the last loop.
  std::uint32_t userEntries[kGroupRecords];
  std::uint32_t fileEntries[kGroupRecords];
  for (std::size_t i = 0; i < count; ++i) {
    userEntries[i] = EntryOf(summary.users, keys.users[i], keys.userHashes[i]);
    __builtin_prefetch(&summary.users.counts[userEntries[i]]);
    fileEntries[i] = EntryOf(summary.files, keys.files[i], keys.fileHashes[i]);
    __builtin_prefetch(&summary.files.counts[fileEntries[i]]);
  }
  for (std::size_t i = 0; i < count; ++i) {
    char kind = records[i]->bytes[kKindField.offset];
    UserCounts& user = summary.users.counts[userEntries[i]];
    if (kind == 'D') ++user.downloads;
    if (kind == 'U') ++user.uploads;
    if (dates[i] != 0) CountUserDate(summary, user, dates[i]);
    CountFile(summary.files.counts[fileEntries[i]], kind, userEntries[i], dates[i]);
  }
}

}  // namespace

void CountRecords(StatsSummary& summary, const TransferRecord* records, std::size_t count) {
  const TransferRecord* group[kGroupRecords];
  for (std::size_t start = 0; start < count; start += kGroupRecords) {
    std::size_t size = std::min(kGroupRecords, count - start);
    for (std::size_t i = 0; i < size; ++i) group[i] = records + start + i;
    CountGroup(summary, group, size);
  }
}

void CountRecords(StatsSummary& summary, const TransferRecord* const* records, std::size_t count) {
  for (std::size_t start = 0; start < count; start += kGroupRecords)
    CountGroup(summary, records + start, std::min(kGroupRecords, count - start));
}

}  // namespace vintrel
