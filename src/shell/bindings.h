#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/console.h"

// The one table that binds every function of the program to its menu key and its switch.

namespace vintrel {

using Routine = void (*)(Console& console, const std::string& argument);

struct Binding {
  char menuKey;
  std::string_view switchName;  // tested in table order against the start of a switch slot
  Routine routine;
  bool passesWholeSlot;  // "/T" hands over its whole slot, so it always runs in BatchMode
};

// In the switch run's test order.
std::span<const Binding> Bindings();
const Binding* BindingForMenuKey(std::string_view key,
                                 std::span<const Binding> bindings = Bindings());

}  // namespace vintrel
