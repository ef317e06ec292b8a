#pragma once

#include <string>

namespace vintrel {

// Today's local date as MM-DD-YYYY. The environment variable VINTREL_TODAY, when it holds a date
// of that form, is returned instead: end-to-end tests use it to fix "today".
std::string SystemToday();

}  // namespace vintrel
