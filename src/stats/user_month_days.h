#pragma once

#include <cstdint>
#include <vector>

#include "platform/table_memory.h"

// The days a user had a transfer, as an exact set: one entry per user and month that holds a
// record, the month's days as bits. The distinct users of a month are the entries of that month,
// and a user's days with a transfer the bits set in the user's entries, whatever order the
// records come in. It grows with the user-month pairs counted, not with the records.

namespace vintrel {

// 12 bytes: there may be nearly as many entries as records.
struct MonthDaysEntry {
  std::uint32_t user = 0;
  std::uint32_t month = 0;  // the month slot + 1; 0: a free entry
  std::uint32_t days = 0;   // bit d - 1 for day d of the month
};

struct UserMonthDays {
  std::size_t size = 0;
  std::vector<MonthDaysEntry, TableAllocator<MonthDaysEntry>> entries =
      std::vector<MonthDaysEntry, TableAllocator<MonthDaysEntry>>(1024);
};

// What marking a day found new.
struct NewMarks {
  bool month = false;  // the user's first record in the month
  bool day = false;    // the user's first record on the day
};

inline std::size_t MonthDaysAt(std::uint32_t user, std::uint32_t month, std::size_t mask) {
  std::uint64_t hash = (static_cast<std::uint64_t>(user) << 32 | month) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(hash >> 32) & mask;
}

// Where the entry of `user` and `monthSlot` is or would go, fetched ahead of MarkUserDay.
inline void PrefetchUserMonth(const UserMonthDays& set, std::uint32_t user, int monthSlot) {
  std::size_t mask = set.entries.size() - 1;
  __builtin_prefetch(
      &set.entries[MonthDaysAt(user, static_cast<std::uint32_t>(monthSlot) + 1, mask)]);
}

inline void GrowMonthDays(UserMonthDays& set) {
  std::vector<MonthDaysEntry, TableAllocator<MonthDaysEntry>> entries(set.entries.size() * 2);
  std::size_t mask = entries.size() - 1;
  for (const MonthDaysEntry& entry : set.entries) {
    if (entry.month == 0) continue;
    std::size_t at = MonthDaysAt(entry.user, entry.month, mask);
    while (entries[at].month != 0) at = (at + 1) & mask;
    entries[at] = entry;
  }
  set.entries = std::move(entries);
}

// Marks day `day` (1 to 31) of `monthSlot` for `user`.
inline NewMarks MarkUserDay(UserMonthDays& set, std::uint32_t user, int monthSlot, int day) {
  std::uint32_t month = static_cast<std::uint32_t>(monthSlot) + 1;
  std::size_t mask = set.entries.size() - 1;
  std::size_t at = MonthDaysAt(user, month, mask);
  while (set.entries[at].month != 0 &&
         (set.entries[at].month != month || set.entries[at].user != user))
    at = (at + 1) & mask;
  MonthDaysEntry& entry = set.entries[at];
  std::uint32_t bit = std::uint32_t{1} << (day - 1);
  NewMarks marks{entry.month == 0, (entry.days & bit) == 0};
  entry.days |= bit;
  if (marks.month) {
    entry.user = user;
    entry.month = month;
    // Linear probing stays short below three quarters full.
    if (++set.size * 4 > set.entries.size() * 3) GrowMonthDays(set);
  }
  return marks;
}

}  // namespace vintrel
