#include "console/number_format.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/failure.h"

namespace vintrel {
namespace {

constexpr int kSignificantDigits = 7;

// The digits of a float's exact decimal value, most significant first, with its power of ten
// (value = digits * 10^exponent). Worked out exactly so that rounding sees the true dropped digits
// and not those of an already rounded conversion.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

// Little-endian decimal digits times a small factor.
void MultiplyDigits(std::vector<std::uint8_t>& digits, int factor) {
  int carry = 0;
  for (std::uint8_t& digit : digits) {
    const int product = digit * factor + carry;
    digit = static_cast<std::uint8_t>(product % 10);
    carry = product / 10;
  }
  for (; carry > 0; carry /= 10) digits.push_back(static_cast<std::uint8_t>(carry % 10));
}

DecimalDigits ExactDecimal(float magnitude) {
  int binaryExponent = 0;
  const float fraction = std::frexp(magnitude, &binaryExponent);
  // fraction is in [0.5, 1): scaled by 2^24 it is the whole 24-bit significand.
  auto significand = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  binaryExponent -= 24;

  std::vector<std::uint8_t> little;
  for (; significand > 0; significand /= 10) little.push_back(significand % 10);
  DecimalDigits result;
  if (binaryExponent >= 0) {
    for (int step = 0; step < binaryExponent; ++step) MultiplyDigits(little, 2);
  } else {
    // m * 2^-k equals m * 5^k * 10^-k.
    for (int step = 0; step < -binaryExponent; ++step) MultiplyDigits(little, 5);
    result.exponent = binaryExponent;
  }
  result.digits.assign(little.rbegin(), little.rend());
  for (char& digit : result.digits) digit = static_cast<char>('0' + digit);
  return result;
}

// Rounds half up to the significant digits kept and drops trailing zeros.
void RoundDigits(DecimalDigits& number) {
  std::string& digits = number.digits;
  if (digits.size() > kSignificantDigits) {
    const bool roundUp = digits[kSignificantDigits] >= '5';
    number.exponent += static_cast<int>(digits.size()) - kSignificantDigits;
    digits.resize(kSignificantDigits);
    if (roundUp) {
      int position = kSignificantDigits - 1;
      while (position >= 0 && digits[position] == '9') digits[position--] = '0';
      if (position >= 0) {
        ++digits[position];
      } else {
        // 9999999.5 and the like: the carry adds a digit.
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++number.exponent;
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++number.exponent;
  }
}

std::string PlainNotation(const DecimalDigits& number) {
  const int length = static_cast<int>(number.digits.size());
  if (number.exponent >= 0) return number.digits + std::string(number.exponent, '0');
  const int integerDigits = length + number.exponent;
  if (integerDigits > 0) {
    return number.digits.substr(0, integerDigits) + "." + number.digits.substr(integerDigits);
  }
  std::string text = ".";
  text.append(static_cast<std::size_t>(-integerDigits), '0');
  return text + number.digits;
}

std::string ScientificNotation(const DecimalDigits& number) {
  std::string text(1, number.digits[0]);
  if (number.digits.size() > 1) text.append(".").append(number.digits, 1);
  const int exponent = number.exponent + static_cast<int>(number.digits.size()) - 1;
  text += exponent < 0 ? "E-" : "E+";
  const int absolute = exponent < 0 ? -exponent : exponent;
  if (absolute < 10) text += '0';
  return text + std::to_string(absolute);
}

}  // namespace

std::string FormatNumber(float value) {
  // A single-precision result can only be infinite or undefined after an arithmetic overflow.
  if (!std::isfinite(value)) RaiseFailure(kOverflow);
  if (value == 0.0f) return " 0";
  const std::string sign = value < 0.0f ? "-" : " ";
  DecimalDigits number = ExactDecimal(std::fabs(value));
  RoundDigits(number);
  const int length = static_cast<int>(number.digits.size());
  if (number.exponent + length <= kSignificantDigits && number.exponent >= -kSignificantDigits)
    return sign + PlainNotation(number);
  return sign + ScientificNotation(number);
}

}  // namespace vintrel
