#pragma once

#include <string_view>
#include <vector>

// vintrel-stats from its arguments to its exit status: the one place its Failures are caught.

namespace vintrel {

int RunStatsProgram(const std::vector<std::string_view>& arguments);

}  // namespace vintrel
