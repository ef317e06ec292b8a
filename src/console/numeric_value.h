#pragma once

#include <string_view>

namespace vintrel {

// The number a text starts with, in double precision: an optional sign, digits with one point, an
// optional E or D exponent; blanks, tabs, CR and LF ignored anywhere in it; &H hex and &O (or &)
// octal whole numbers. A text that does not start with a number gives 0.
double NumericValue(std::string_view text);

}  // namespace vintrel
