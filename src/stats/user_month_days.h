#pragma once

#include <cstdint>
#include <vector>

#include "platform/table_memory.h"

// The days a user had a transfer, as an exact set: one entry per user and month that holds a
// record, the month's days as bits. The distinct users of a month are the entries of that month,
// and a user's days with a transfer the bits set in the user's entries, whatever order the
// records come in. It grows with the user-month pairs counted, not with the records.

namespace vintrel {

struct MonthDaysEntry {
  std::uint64_t key = 0;   // (user << 17 | month slot) + 1; 0: a free entry
  std::uint32_t days = 0;  // bit d - 1 for day d of the month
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

// Month slots (year * 12 + month - 1, years 0 to 9999) take 17 bits.
inline std::uint64_t MonthDaysKey(std::uint32_t user, int monthSlot) {
  return (static_cast<std::uint64_t>(user) << 17 | static_cast<std::uint64_t>(monthSlot)) + 1;
}

inline std::size_t MonthDaysAt(std::uint64_t key, std::size_t mask) {
  std::uint64_t hash = key * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(hash >> 32) & mask;
}

inline void GrowMonthDays(UserMonthDays& set) {
  std::vector<MonthDaysEntry, TableAllocator<MonthDaysEntry>> entries(set.entries.size() * 2);
  std::size_t mask = entries.size() - 1;
  for (const MonthDaysEntry& entry : set.entries) {
    if (entry.key == 0) continue;
    std::size_t at = MonthDaysAt(entry.key, mask);
    while (entries[at].key != 0) at = (at + 1) & mask;
    entries[at] = entry;
  }
  set.entries = std::move(entries);
}

// Marks day `day` (1 to 31) of `monthSlot` for `user`.
inline NewMarks MarkUserDay(UserMonthDays& set, std::uint32_t user, int monthSlot, int day) {
  std::uint64_t key = MonthDaysKey(user, monthSlot);
  std::size_t mask = set.entries.size() - 1;
  std::size_t at = MonthDaysAt(key, mask);
  while (set.entries[at].key != 0 && set.entries[at].key != key) at = (at + 1) & mask;
  MonthDaysEntry& entry = set.entries[at];
  std::uint32_t bit = std::uint32_t{1} << (day - 1);
  NewMarks marks{entry.key == 0, (entry.days & bit) == 0};
  entry.days |= bit;
  if (marks.month) {
    entry.key = key;
    // Linear probing stays short below three quarters full.
    if (++set.size * 4 > set.entries.size() * 3) GrowMonthDays(set);
  }
  return marks;
}

}  // namespace vintrel
