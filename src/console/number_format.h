#pragma once

#include <string>

namespace vintrel {

// The printed form of a single-precision value: sign position (space or "-"), 7 significant
// digits, plain notation up to 7 integer digits, else the E+07 form ("1E+07").
std::string FormatNumber(float value);

}  // namespace vintrel
