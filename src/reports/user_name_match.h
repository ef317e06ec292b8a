#pragma once

#include <string>
#include <string_view>

// The per-user reports compare names with only the letters a to z upper-cased and only trailing
// blanks dropped; leading blanks count.

namespace vintrel {

// A searched name in the form the record test compares.
std::string NormalisedName(std::string_view name);
// Whether a stored user name field matches a NormalisedName, without building a copy of the
// field (this runs once per record).
bool UserNameMatches(std::string_view stored, std::string_view normalisedName);

}  // namespace vintrel
