#pragma once

#include <string>
#include <string_view>

// What a newcomer types first: --help, -h or /? for a short usage, --version for the version.
// Only these exact first arguments; any other command tail is a switch run.

namespace vintrel {

bool IsInformationRequest(std::string_view firstArgument);
// The text for a request: the usage, or the version line.
std::string InformationText(std::string_view firstArgument);
// Writes it to standard output; returns the exit status (0, or a write failure's code, which is
// also told on standard error).
int WriteInformation(std::string_view firstArgument);

}  // namespace vintrel
