#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace vintrel {

// Banner, then "Please enter Month (1-12) -> " on row 12, asked until the answer's value, as a
// single-precision number, lies from 1 to 12. Returns the answer as MonthText makes it.
std::string AskMonth(Console& console);

// Whether a month answer passes: fractions pass, and a text that starts with no number is 0.
bool IsMonthAnswer(std::string_view answer);

// A one-character month gets a "0" in front; any other text stays as it is.
std::string MonthText(std::string_view answer);

}  // namespace vintrel
