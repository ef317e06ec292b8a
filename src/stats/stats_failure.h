#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"

// vintrel-stats raises the program's own Failure; what it was doing when it failed (a file name,
// a bad argument) is kept beside it, so the one trap in main can say it on standard error.

namespace vintrel {

// A command line the program cannot run: the usual status of a tool given bad arguments.
inline constexpr int kBadArgument = 2;

// Keeps `subject` for the trap, then raises the Failure.
[[noreturn]] void RaiseStatsFailure(int code, std::string subject);

// Raises the Failure that the errno of a failed call on `subject` stands for.
[[noreturn]] void RaiseErrnoFailure(int error, std::string subject);

// The code a system error number stands for.
int FailureCodeOfErrno(int error);

// The line the trap writes to standard error, without its line end.
std::string StatsFailureMessage(int code);

}  // namespace vintrel
