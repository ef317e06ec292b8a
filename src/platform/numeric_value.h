#pragma once

#include <string_view>

namespace vintrel {

// The number a text starts with, in double precision: an optional sign, digits with one point, an
// optional E or D exponent; blanks, tabs, CR and LF ignored anywhere in it; &H hex and &O (or &)
// octal whole numbers. A text that does not start with a number gives 0. The &H and &O forms are
// unsigned (&HFFFF is 65535); a magnitude beyond a double's range gives infinity with its sign, a
// magnitude below it 0.
double NumericValue(std::string_view text);

}  // namespace vintrel
