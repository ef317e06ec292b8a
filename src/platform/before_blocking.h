#pragma once

#include <functional>

// What is on the screen should be on the terminal before the program waits on the system: the
// file layer calls BeforeBlocking before an operation that may take long (opening, renaming,
// removing, syncing). The view sets the hook from above; without one nothing happens.

namespace vintrel {

void SetBeforeBlocking(std::function<void()> hook);
void BeforeBlocking();

}  // namespace vintrel
