#pragma once

#include <string_view>

#include "console/console.h"

namespace vintrel {

// The message the error trap shows for a FailureCode.
std::string_view FailureMessage(int code);
// Shows the failure's message on row 8 under the banner, closes every file and returns the exit
// status the program ends with: the FailureCode itself, so a batch can tell what went wrong.
// Never throws.
int ErrorHandler(Console& console, int code);

}  // namespace vintrel
