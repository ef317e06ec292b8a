#include "stats/stats_summary.h"

namespace vintrel {

namespace {

void AddKinds(KindCounts& sum, const KindCounts& part) {
  sum.downloads += part.downloads;
  sum.uploads += part.uploads;
  sum.neither += part.neither;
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
    int first = part.firstDate / 10000 * 12 + part.firstDate / 100 % 100 - 1;
    int last = part.lastDate / 10000 * 12 + part.lastDate / 100 % 100 - 1;
    for (int slot = first; slot <= last; ++slot) AddKinds(summary.months[slot], part.months[slot]);
  }
  for (std::size_t hour = 0; hour < summary.hours.size(); ++hour)
    summary.hours[hour] += part.hours[hour];
  ForEachName(part.users, [&](const UserKey& key, const UserCounts& counts) {
    UserCounts& sum = CountsOf(summary.users, key);
    sum.downloads += counts.downloads;
    sum.uploads += counts.uploads;
  });
  ForEachName(part.files, [&](const FileKey& key, const KindCounts& counts) {
    AddKinds(CountsOf(summary.files, key), counts);
  });
}

}  // namespace vintrel
