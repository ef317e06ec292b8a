#pragma once

#include <span>

#include "console/console.h"
#include "shell/bindings.h"

namespace vintrel {

// Shows the menu, runs the chosen function interactively, and comes back until "9".
void MainMenu(Console& console, std::span<const Binding> bindings = Bindings());

}  // namespace vintrel
