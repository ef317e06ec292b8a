#include <algorithm>
#include <bit>
#include <cstring>

#include "database/transfer_record.h"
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
                                                   const TransferRecord& record, char kind,
                                                   int& minute) {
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
  minute = StoredMinute(Field(record, kTimeField));
  int hour = minute < 0 ? -1 : minute / 60;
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

// A user's record of a valid date. Most records repeat the date of the user's record before,
// which is marked already; any other date is marked in the set of the user's days.
void CountUserDate(StatsSummary& summary, UserCounts& user, std::uint32_t index, int order) {
  user.firstDate = user.firstDate != 0 && user.firstDate < order ? user.firstDate : order;
  user.lastDate = std::max(user.lastDate, order);
  if (order == user.previousDate) return;
  user.previousDate = order;
  int month = MonthSlotOf(order);
  NewMarks marks = MarkUserDay(summary.userDays, index, month, order % 100);
  user.days += marks.day;
  summary.monthUsers[month] += marks.month;
}

// An upload that stands before the file's first upload so far takes its place. The downloads
// seen before it that stand after it are then known only when none of them is dated after it.
void TakeFirstUpload(StatsSummary& summary, FileCounts& file, std::uint32_t user,
                     std::uint64_t moment, std::uint64_t number) {
  bool first = file.uploader == kNoUploader;
  if (!first && moment >= file.firstUpload) return;
  file.uploader = user;
  file.firstUpload = moment;
  file.firstUploadRecord = number;
  // Downloads of no moment stand after a dated upload, and before an undated one when they come
  // before it in the file; the dated ones seen so far are known to stand before it, or all those
  // of its date after it, or else they are counted again.
  file.downloadsSinceUpload = moment == kUndated ? 0 : file.undatedDownloads;
  file.recount = false;
  if (file.lastDownload <= moment || file.lastDownload == 0) return;
  if (DateOfMoment(moment) == DateOfMoment(file.lastDownload) &&
      MinuteOfMoment(moment) < file.lastDateEarliest) {
    file.downloadsSinceUpload += file.lastDateDownloads;
    return;
  }
  file.recount = true;
  summary.recount = true;
}

void CountFile(StatsSummary& summary, FileCounts& file, char kind, std::uint32_t user,
               std::uint64_t moment, std::uint64_t number) {
  bool download = kind == 'D';
  bool upload = kind == 'U';
  file.downloads += download;
  file.uploads += upload;
  file.neither += !download && !upload;
  if (download) {
    // A later record of the same moment stands after the upload.
    file.downloadsSinceUpload += file.uploader != kNoUploader && moment >= file.firstUpload;
    if (moment == kUndated) {
      ++file.undatedDownloads;
    } else {
      int date = DateOfMoment(moment), last = DateOfMoment(file.lastDownload);
      auto minute = static_cast<std::uint16_t>(MinuteOfMoment(moment));
      if (date > last || file.lastDownload == 0) {
        file.lastDateDownloads = 1;
        file.lastDateEarliest = minute;
      } else if (date == last) {
        ++file.lastDateDownloads;
        file.lastDateEarliest = std::min(file.lastDateEarliest, minute);
      }
      file.lastDownload = std::max(file.lastDownload, moment);
    }
  }
  if (upload) [[unlikely]]
    TakeFirstUpload(summary, file, user, moment, number);
}

// NumberField without a call: a float stored least significant byte first.
inline float StoredFloat(const TransferRecord& record, FieldSpan field) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(record.bytes.data() + field.offset);
  std::uint32_t bits = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                       std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
  return std::bit_cast<float>(bits);
}

void CountVolume(StatsSummary& summary, UserCounts& user, FileCounts& file,
                 const TransferRecord& record, int order) {
  float size = StoredFloat(record, kExtraNumber1Field);
  float speed = StoredFloat(record, kExtraNumber2Field);
  if (KnownVolume(size)) [[likely]] {
    summary.volume.bytes += size;
    ++summary.volume.sized;
    user.bytes += size;
    file.bytes += size;
    if (order != 0) summary.monthBytes[MonthSlotOf(order)] += size;
  }
  if (KnownVolume(speed)) [[likely]] {
    summary.volume.speedSum += speed;
    ++summary.volume.speeds;
    user.speedSum += speed;
    ++user.speeds;
  }
}

std::uint64_t RecordNumber(const StatsSummary& summary, const TransferRecord* record) {
  return summary.numberedFrom + static_cast<std::uint64_t>(record - summary.numberedBlock);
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
  int minutes[kGroupRecords];
  for (std::size_t i = 0; i < count; ++i)
    dates[i] =
        CountPlainFields(summary, *records[i], records[i]->bytes[kKindField.offset], minutes[i]);
  // The lookups, each fetching the counters it found for the last loop.
  std::uint32_t userEntries[kGroupRecords];
  std::uint32_t fileEntries[kGroupRecords];
  for (std::size_t i = 0; i < count; ++i) {
    userEntries[i] = EntryOf(summary.users, keys.users[i], keys.userHashes[i]);
    __builtin_prefetch(&summary.users.counts[userEntries[i]]);
    fileEntries[i] = EntryOf(summary.files, keys.files[i], keys.fileHashes[i]);
    __builtin_prefetch(&summary.files.counts[fileEntries[i]]);
    if (dates[i] != 0) PrefetchUserMonth(summary.userDays, userEntries[i], MonthSlotOf(dates[i]));
  }
  for (std::size_t i = 0; i < count; ++i) {
    char kind = records[i]->bytes[kKindField.offset];
    UserCounts& user = summary.users.counts[userEntries[i]];
    FileCounts& file = summary.files.counts[fileEntries[i]];
    if (kind == 'D') ++user.downloads;
    if (kind == 'U') ++user.uploads;
    if (dates[i] != 0) CountUserDate(summary, user, userEntries[i], dates[i]);
    CountFile(summary, file, kind, userEntries[i], MomentOf(dates[i], minutes[i]),
              RecordNumber(summary, records[i]));
    CountVolume(summary, user, file, *records[i], dates[i]);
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

std::vector<std::uint64_t> RecountedHashes(const StatsSummary& summary) {
  std::vector<std::uint64_t> bits;
  ForEachName(summary.files, [&](const FileKey& key, const FileCounts& counts) {
    if (!counts.recount) return;
    if (bits.empty()) bits.resize(1024);  // 65,536 bits, in the first-level cache
    std::size_t bit = KeyHash(key) & (bits.size() * 64 - 1);
    bits[bit / 64] |= std::uint64_t{1} << bit % 64;
  });
  return bits;
}

void RecountSinceUpload(StatsSummary& summary, const TransferRecord* const* records,
                        std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const TransferRecord& record = *records[i];
    if (record.bytes[kKindField.offset] != 'D') continue;
    FileKey key;
    std::uint32_t hash = MakeHashedFileKey(record, key);
    const std::vector<std::uint64_t>& bits = summary.recountHashes;
    std::size_t bit = hash & (bits.size() * 64 - 1);
    if ((bits[bit / 64] >> bit % 64 & 1) == 0) continue;
    FileCounts& file = summary.files.counts[EntryOf(summary.files, key, hash)];
    if (!file.recount) continue;
    CalendarDate date;
    int order = 0;
    if (ParseStoredDate(Field(record, kDateField), date) && date.year >= kFirstBoardYear &&
        date.year <= summary.lastBoardYear)
      order = DateOrder(date);
    std::uint64_t moment = MomentOf(order, StoredMinute(Field(record, kTimeField)));
    std::uint64_t number = RecordNumber(summary, records[i]);
    bool after = moment > file.firstUpload ||
                 (moment == file.firstUpload && number > file.firstUploadRecord);
    file.downloadsSinceUpload += after;
  }
}

}  // namespace vintrel
