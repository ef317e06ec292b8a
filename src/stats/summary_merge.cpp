#include <algorithm>
#include <vector>

#include "stats/stats_summary.h"

namespace vintrel {

namespace {

void AddKinds(KindCounts& sum, const KindCounts& part) {
  sum.downloads += part.downloads;
  sum.uploads += part.uploads;
  sum.neither += part.neither;
}

// `part` counted over records that come after those of `sum`.
void MergeUser(StatsSummary& summary, UserCounts& sum, const UserCounts& part) {
  sum.downloads += part.downloads;
  sum.uploads += part.uploads;
  if (part.firstSeen == 0) return;  // no valid date in the part
  if (sum.firstSeen == 0) sum.firstSeen = part.firstSeen;
  if (sum.firstDate == 0 || part.firstDate < sum.firstDate) sum.firstDate = part.firstDate;
  sum.lastDate = std::max(sum.lastDate, part.lastDate);
  // The part's first day is no new day when the user's last record before it had that date, nor
  // its first month a new month.
  sum.days += part.days - (part.firstSeen == sum.previousDate ? 1 : 0);
  if (sum.previousDate != 0 && part.firstSeen / 100 == sum.previousDate / 100)
    --summary.monthUsers[MonthSlotOf(part.firstSeen)];
  sum.previousDate = part.previousDate;
}

}  // namespace

void MergeSummary(StatsSummary& summary, const StatsSummary& part) {
  AddKinds(summary.kinds, part.kinds);
  summary.invalidDates += part.invalidDates;
  summary.invalidTimes += part.invalidTimes;
  summary.outsideYears += part.outsideYears;
  // Parts are merged in the order of their records, so the first numbers stay the first.
  for (std::uint64_t number : part.firstOutside)
    if (summary.firstOutside.size() < kShownRecordNumbers) summary.firstOutside.push_back(number);
  if (part.firstDate != 0 && (summary.firstDate == 0 || part.firstDate < summary.firstDate))
    summary.firstDate = part.firstDate;
  if (part.lastDate > summary.lastDate) summary.lastDate = part.lastDate;
  // Only the months between the part's first and last date can hold counts.
  if (part.firstDate != 0) {
    int first = MonthSlotOf(part.firstDate);
    int last = MonthSlotOf(part.lastDate);
    for (int slot = first; slot <= last; ++slot) {
      AddKinds(summary.months[slot], part.months[slot]);
      summary.monthUsers[slot] += part.monthUsers[slot];
    }
    CalendarDate from{part.firstDate / 10000, part.firstDate / 100 % 100, part.firstDate % 100};
    CalendarDate to{part.lastDate / 10000, part.lastDate / 100 % 100, part.lastDate % 100};
    int firstDay = std::max(0, DaySlotOf({std::max(from.year, kFirstDayYear), 1, 1}));
    int lastDay = DaySlotOf({std::min(to.year, kFirstDayYear + kDayYears - 1), 12, 31});
    if (from.year < kFirstDayYear + kDayYears && to.year >= kFirstDayYear)
      for (int slot = firstDay; slot <= lastDay; ++slot)
        AddKinds(summary.days[slot], part.days[slot]);
  }
  for (std::size_t hour = 0; hour < summary.hours.size(); ++hour)
    summary.hours[hour] += part.hours[hour];
  for (std::size_t day = 0; day < summary.weekHours.size(); ++day) {
    summary.weekdaysWithoutTime[day] += part.weekdaysWithoutTime[day];
    for (std::size_t hour = 0; hour < 24; ++hour)
      summary.weekHours[day][hour] += part.weekHours[day][hour];
  }
  // The part's user indexes, as the file counters name uploaders by them, become the summary's.
  std::vector<std::uint32_t> userIndex(part.users.size);
  ForEachName(part.users, [&](const UserKey& key, const UserCounts& counts) {
    std::uint32_t index = EntryOf(summary.users, key, KeyHash(key));
    userIndex[&counts - part.users.counts.data()] = index;
    MergeUser(summary, summary.users.counts[index], counts);
  });
  ForEachName(part.files, [&](const FileKey& key, const FileCounts& counts) {
    FileCounts& sum = CountsOf(summary.files, key);
    // A download of the part counts as one since the upload when an upload came before it,
    // in an earlier part or in this one.
    sum.downloadsSinceUpload +=
        sum.uploader != kNoUploader ? counts.downloads : counts.downloadsSinceUpload;
    if (sum.uploader == kNoUploader && counts.uploader != kNoUploader) {
      sum.uploader = userIndex[counts.uploader];
      sum.firstUploadDate = counts.firstUploadDate;
    }
    sum.lastDownloadDate = std::max(sum.lastDownloadDate, counts.lastDownloadDate);
    sum.downloads += counts.downloads;
    sum.uploads += counts.uploads;
    sum.neither += counts.neither;
  });
}

}  // namespace vintrel
