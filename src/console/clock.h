#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace vintrel {

// Today's local date as MM-DD-YYYY. The environment variable VINTREL_TODAY, when it holds a date
// of that form, is returned instead: end-to-end tests use it to fix "today".
std::string SystemToday();

// What SystemToday gives, as the console's date hook, with the environment read only once.
std::function<std::string()> TodayHook();

// The local date at the time `now` as MM-DD-YYYY; the clock read of SystemToday.
std::string TodayAt(std::time_t now);

}  // namespace vintrel
