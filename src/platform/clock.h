#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace vintrel {

// Today's local date as MM-DD-YYYY. The environment variable VINTREL_TODAY, when it holds a date
// of that form, is returned instead: end-to-end tests use it to fix "today".
std::string SystemToday();

// The console's date hook when it asks the system: the fixed VINTREL_TODAY text, or the clock.
// A named type, so that a scan can find it behind the hook and read the date without a call
// through it and without building a text for every record.
struct SystemDate {
  std::string fixed;  // empty: the clock
  // The clock a scan reads: the system's when null (a test sets its own, to cross midnight).
  std::time_t (*clock)() = nullptr;
  std::string operator()() const;
};

// What SystemToday gives, as the console's date hook, with the environment read only once.
std::function<std::string()> TodayHook();

// The text SystemDate gives, as a view of the kept text: valid until the next date read. One
// coarse clock read a call; the date is formatted again only when the clock leaves the day. A scan
// asks once per block of records, not per record.
std::string_view TodayView(const SystemDate& date);

// The local date at the time `now` as MM-DD-YYYY; the clock read of SystemToday.
std::string TodayAt(std::time_t now);

}  // namespace vintrel
