// FormatNumber on every float: the text starts with the sign position, stays short, holds the
// value rounded to 7 significant digits, and reads back as a float that prints the same (but for
// powers of ten, see below). Values that are not finite raise the overflow failure.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/number_format.h"
#include "fuzz_check.h"
#include "platform/failure.h"

namespace {

// The power of ten of the first significant digit, from the exact decimal expansion that printf
// writes for a double (every float is one), so no rounding of log10 can shift it.
int DecimalExponent(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.30e", static_cast<double>(std::fabs(value)));
  return std::atoi(std::strchr(text, 'e') + 1);
}

// The significant digits of a printed number, without sign, point, exponent and outer zeros.
std::string Mantissa(const std::string& text) {
  std::string digits;
  for (char c : text.substr(0, text.find('E')))
    if (c >= '0' && c <= '9') digits += c;
  digits.erase(0, digits.find_first_not_of('0'));
  digits.erase(digits.find_last_not_of('0') + 1);
  return digits;
}

// The longest forms: "-1.234567E-45" and "-.0000001".
constexpr std::size_t kLongest = 13;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != sizeof(float)) return -1;  // keeps only inputs that are one float
  float value;
  std::memcpy(&value, data, sizeof value);

  if (!std::isfinite(value)) {
    int code = 0;
    try {
      vintrel::FormatNumber(value);
    } catch (const vintrel::Failure& failure) {
      code = failure.code;
    }
    FUZZ_CHECK(code == vintrel::kOverflow);
    return 0;
  }

  const std::string text = vintrel::FormatNumber(value);
  FUZZ_CHECK(text.size() >= 2 && text.size() <= kLongest);
  FUZZ_CHECK(text[0] == (value < 0.0f ? '-' : ' '));
  FUZZ_CHECK(text.find(' ', 1) == std::string::npos);

  const char* number = text.c_str() + (text[0] == ' ' ? 1 : 0);
  char* end = nullptr;
  const float back = std::strtof(number, &end);
  FUZZ_CHECK(*end == '\0');
  // A 7-digit number is exact enough in a double for the checks below.
  const double printed = std::strtod(number, nullptr);
  const std::string again = vintrel::FormatNumber(back);
  if (again != text) {
    // Only a power of ten may not read back as itself: the float nearest to it can lie just below
    // it, where the 7th digit counts ten times finer, and so prints as 9.999999 of the decade
    // below.
    FUZZ_CHECK(Mantissa(text) == "1" && Mantissa(again) == "9999999");
    FUZZ_CHECK(std::fabs(back) < std::fabs(printed));
  }
  if (value != 0.0f) {
    // The printed digits are the value rounded to 7 significant digits: within half a step of the
    // value's 7th digit (a tie is exactly half a step; the slack covers the double's own error).
    const double step = std::pow(10.0, DecimalExponent(value) - 6);
    FUZZ_CHECK(std::fabs(printed - value) <= step / 2 + std::fabs(value) * 1e-15);
  } else {
    FUZZ_CHECK(back == 0.0f);
  }
  return 0;
}
