#pragma once

#include <span>
#include <string>

#include "console/console.h"
#include "shell/bindings.h"

namespace vintrel {

// Runs the switches of a non-empty command text, one function each, and returns the exit status.
int SwitchRun(Console& console, const std::string& commandText,
              std::span<const Binding> bindings = Bindings());

}  // namespace vintrel
