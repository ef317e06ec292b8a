#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace vintrel {

// The command tail as the program takes it: leading blanks removed, letters a-z upper-cased.
std::string CommandTextFrom(std::string_view tail);
// Start-up: the main menu for an empty command text, the switch run otherwise, and the error trap
// around both. Returns the exit status.
int RunProgram(Console& console, std::string_view tail);

}  // namespace vintrel
