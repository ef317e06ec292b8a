/*
 * Turns the counts of a finished pass into the rows the outputs show. FiguresOf walks the month
 * slots from first to last date, sums them into years, and lists single days when the span is
 * short; without a first date all three lists stay empty. TopNames makes the rankings, once over
 * the files and twice over the users.
 */
#include "stats/stats_figures.h"

#include <algorithm>
#include <cstring>

namespace vintrel {

namespace {

// Gathers the names whose count is above zero and copies out at most topCount of them, highest
// first. The entries point into the table, so it must not change before the rows are built.
template <std::size_t Width, typename Counts, typename CountOf>
std::vector<RankedName> TopNames(const NameTable<Width, Counts>& table, std::size_t topCount,
                                 CountOf countOf) {
  struct Named {
    const std::array<char, Width>* key;
    const Counts* counts;
  };
  std::vector<Named> entries;
  ForEachName(table, [&](const std::array<char, Width>& key, const Counts& counts) {
    if (countOf(counts) > 0) entries.push_back({&key, &counts});
  });
  auto before = [&](const Named& a, const Named& b) {
    std::uint64_t countA = countOf(*a.counts), countB = countOf(*b.counts);
    // memcmp compares bytes as unsigned: the same order wherever char is signed or not.
    return countA != countB ? countA > countB
                            : std::memcmp(a.key->data(), b.key->data(), Width) < 0;
  };
  std::size_t kept = std::min(topCount, entries.size());
  std::partial_sort(entries.begin(), entries.begin() + kept, entries.end(), before);
  std::vector<RankedName> ranked;
  for (std::size_t i = 0; i < kept; ++i) {
    RankedName name{std::string(KeyText(*entries[i].key)), countOf(*entries[i].counts), {}};
    if constexpr (std::is_same_v<Counts, FileCounts>) name.kinds = KindsOf(*entries[i].counts);
    ranked.push_back(std::move(name));
  }
  return ranked;
}

}  // namespace

StatsFigures FiguresOf(const StatsSummary& summary, std::size_t topCount) {
  StatsFigures figures;
  int first = summary.firstDate != 0 ? MonthSlotOf(summary.firstDate) : 0;
  if (summary.firstDate != 0) {
    int last = MonthSlotOf(summary.lastDate);
    // A slot is twelve times the year plus the month from 0: 24250 gives 2020 and 10, shown as
    // month 11.
    for (int slot = first; slot <= last; ++slot) {
      const KindCounts& kinds = summary.months[slot];
      figures.months.push_back(
          {slot / 12, slot % 12 + 1, kinds, summary.monthUsers[slot], summary.monthBytes[slot]});
      if (Transfers(kinds) == 0) continue;
      // Slots ascend, so comparing with the last row is enough to start a new year.
      if (figures.years.empty() || figures.years.back().year != slot / 12)
        figures.years.push_back({slot / 12, {}});
      KindCounts& year = figures.years.back().kinds;
      year.downloads += kinds.downloads;
      year.uploads += kinds.uploads;
      year.neither += kinds.neither;
    }
  }
  if (summary.firstDate != 0) {
    auto dateOf = [](int order) {
      return CalendarDate{order / 10000, order / 100 % 100, order % 100};
    };
    CalendarDate from = dateOf(summary.firstDate), to = dateOf(summary.lastDate);
    // Both ends count: 01-01-2024 to 04-01-2024 lie 91 days apart, which makes 92 and is still
    // shown.
    long span = DayNumber(to) - DayNumber(from) + 1;
    if (span <= kMostChartDays && DaySlotOf(from) >= 0 && DaySlotOf(to) >= 0) {
      for (CalendarDate day = from;;) {
        figures.days.push_back({DateOrder(day), summary.days[DaySlotOf(day)]});
        // Tested before stepping, so the last date gets its row too.
        if (DateOrder(day) == summary.lastDate) break;
        if (++day.day > DaysInMonth(day.year, day.month)) {
          day.day = 1;
          if (++day.month > 12) day = {day.year + 1, 1, 1};
        }
      }
    }
  }
  figures.topFiles =
      TopNames(summary.files, topCount, [](const FileCounts& c) { return Transfers(KindsOf(c)); });
  figures.topDownloaders =
      TopNames(summary.users, topCount, [](const UserCounts& c) { return c.downloads; });
  figures.topUploaders =
      TopNames(summary.users, topCount, [](const UserCounts& c) { return c.uploads; });
  return figures;
}

}  // namespace vintrel
