#pragma once

#include <string_view>
#include <vector>

// vintrel-rebuild from its arguments to its exit status: the command line, the progress on a
// terminal, and the one place its Failures are caught.

namespace vintrel {

int RunRebuildProgram(const std::vector<std::string_view>& arguments);

}  // namespace vintrel
