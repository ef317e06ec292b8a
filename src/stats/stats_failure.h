#pragma once

#include <string>

#include "platform/failure.h"

// vintrel-stats raises the program's own Failure; what it concerns (a file name, a bad argument)
// travels in the Failure's subject, so the one trap can say it on standard error.

namespace vintrel {

// A command line the program cannot run: the usual status of a tool given bad arguments.
inline constexpr int kBadArgument = 2;

[[noreturn]] void RaiseStatsFailure(int code, std::string subject, const char* reason = nullptr);

// The line the trap writes to standard error, without its line end.
std::string StatsFailureMessage(const Failure& failure);

}  // namespace vintrel
