#include "platform/numeric_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace vintrel {
namespace {

// Beyond this an exponent's value no longer matters: the result is already infinite or zero. The
// cap keeps the accumulation of a very long exponent from overflowing.
constexpr std::int64_t kExponentCap = 1'000'000'000;
// Numbers whose magnitude lies beyond 10^kMagnitudeLimit (either way) are settled without parsing.
constexpr std::int64_t kMagnitudeLimit = 400;

bool IsIgnored(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsOctalDigit(char c) {
  return c >= '0' && c <= '7';
}

// Walks a text, skipping the characters that the decimal form ignores.
struct Cursor {
  std::string_view text;
  std::size_t position = 0;

  char Peek() {
    while (position < text.size() && IsIgnored(text[position])) ++position;
    return position < text.size() ? text[position] : '\0';
  }
};

// Parses significant digits times a power of ten; overflow gives infinity, underflow zero.
double ScaledDigits(const std::string& digits, std::int64_t scale) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0.0;
  const std::size_t last = digits.find_last_not_of('0');
  std::string number = digits.substr(first, last - first + 1);
  scale += static_cast<std::int64_t>(digits.size() - 1 - last);
  // The value lies in [10^(magnitude-1), 10^magnitude).
  const std::int64_t magnitude = static_cast<std::int64_t>(number.size()) + scale;
  if (magnitude > kMagnitudeLimit) return HUGE_VAL;
  if (magnitude < -kMagnitudeLimit) return 0.0;
  number += 'e' + std::to_string(scale);
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) return magnitude > 0 ? HUGE_VAL : 0.0;
  return value;
}

double DecimalValue(Cursor& cursor) {
  bool negative = false;
  if (cursor.Peek() == '+' || cursor.Peek() == '-') {
    negative = cursor.Peek() == '-';
    ++cursor.position;
  }
  std::string digits;
  std::int64_t fractionDigits = 0;
  bool seenPoint = false;
  for (char c = cursor.Peek(); IsDigit(c) || (c == '.' && !seenPoint); c = cursor.Peek()) {
    if (c == '.') {
      seenPoint = true;
    } else {
      digits += c;
      if (seenPoint) ++fractionDigits;
    }
    ++cursor.position;
  }
  if (digits.empty()) return 0.0;

  std::int64_t exponent = 0;
  const char marker = cursor.Peek();
  if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') {
    ++cursor.position;
    bool negativeExponent = false;
    if (cursor.Peek() == '+' || cursor.Peek() == '-') {
      negativeExponent = cursor.Peek() == '-';
      ++cursor.position;
    }
    for (char c = cursor.Peek(); IsDigit(c); c = cursor.Peek()) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (c - '0');
      ++cursor.position;
    }
    if (negativeExponent) exponent = -exponent;
  }
  const double magnitude = ScaledDigits(digits, exponent - fractionDigits);
  return negative ? -magnitude : magnitude;
}

// The digits of an &H or &O form, read without skipping anything, as hexadecimal text.
std::string RadixDigitsAsHex(std::string_view text, bool hexadecimal) {
  std::size_t end = 0;
  while (end < text.size() && (hexadecimal ? IsHexDigit(text[end]) : IsOctalDigit(text[end])))
    ++end;
  if (hexadecimal) return std::string(text.substr(0, end));
  // Octal digits regrouped into hexadecimal ones: 3 bits each, in groups of 4 from the right.
  std::string bits;
  for (std::size_t index = 0; index < end; ++index) {
    const int digit = text[index] - '0';
    for (int bit = 2; bit >= 0; --bit) bits += ((digit >> bit) & 1) ? '1' : '0';
  }
  bits.insert(0, (4 - bits.size() % 4) % 4, '0');
  std::string hex;
  for (std::size_t index = 0; index < bits.size(); index += 4) {
    int nibble = 0;
    for (std::size_t bit = 0; bit < 4; ++bit) nibble = nibble * 2 + (bits[index + bit] - '0');
    hex += "0123456789ABCDEF"[nibble];
  }
  return hex;
}

// The whole numbers &H and &O (or & alone) read as unsigned values of any length: &HFFFF is 65535,
// and a value too large for a double is infinity.
double RadixValue(std::string_view text) {
  bool hexadecimal = false;
  if (!text.empty() && (text[0] == 'H' || text[0] == 'h')) {
    hexadecimal = true;
    text.remove_prefix(1);
  } else if (!text.empty() && (text[0] == 'O' || text[0] == 'o')) {
    text.remove_prefix(1);
  }
  const std::string hex = RadixDigitsAsHex(text, hexadecimal);
  if (hex.empty()) return 0.0;
  double value = 0.0;
  const auto result =
      std::from_chars(hex.data(), hex.data() + hex.size(), value, std::chars_format::hex);
  if (result.ec == std::errc::result_out_of_range) return HUGE_VAL;
  return value;
}

// Whether a character after a run of digits could still be part of the number.
bool ContinuesNumber(char c) {
  return IsDigit(c) || IsIgnored(c) || c == '.' || c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

}  // namespace

double NumericValue(std::string_view text) {
  // Most texts (every number of a log line) are a plain run of digits; up to 15 of them a double
  // holds exactly, so they need no parse.
  constexpr std::size_t kExactDigits = 15;
  const std::size_t limit = std::min(text.size(), kExactDigits + 1);
  std::size_t length = 0;
  std::uint64_t whole = 0;
  for (; length < limit; ++length) {
    // One compare tells a digit: the bytes below '0' wrap round to large values.
    const unsigned digit = static_cast<unsigned char>(text[length]) - unsigned{'0'};
    if (digit > 9) break;
    whole = whole * 10 + digit;
  }
  if (length > 0 && length <= kExactDigits &&
      (length == text.size() || !ContinuesNumber(text[length]))) {
    return static_cast<double>(whole);
  }
  Cursor cursor{text};
  if (cursor.Peek() == '&') return RadixValue(text.substr(cursor.position + 1));
  return DecimalValue(cursor);
}

}  // namespace vintrel
