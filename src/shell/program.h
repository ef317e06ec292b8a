#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace vintrel {

// The message the error trap shows for a FailureCode.
std::string_view FailureMessage(int code);
// The error trap: shows the failure's message on row 8 under the banner, closes every file and
// returns the exit status the program ends with: the FailureCode itself, so a batch can tell what
// went wrong. Never throws.
int ErrorHandler(Console& console, int code);

// The command tail as the program takes it: cut at its first CR or LF, leading blanks removed,
// letters a-z upper-cased.
std::string CommandTextFrom(std::string_view tail);
// Start-up: the main menu for an empty command text, the switch run otherwise, and the error trap
// around both. Returns the exit status.
int RunProgram(Console& console, std::string_view tail);
// The end of every run: the last screen shown and the terminal given back. A failure there goes
// through the error trap when the run ended well; after a failure it is dropped and the first code
// stands. Returns the exit status.
int EndProgram(Console& console, int status);

}  // namespace vintrel
