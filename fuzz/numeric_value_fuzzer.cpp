// NumericValue on any bytes: no crash or undefined behaviour, never NaN, blanks inside a decimal
// number change nothing, a leading minus negates, and the value equals what strtod makes of the
// same number written plainly.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/numeric_value.h"

namespace {

bool IsIgnored(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string WithoutIgnored(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (!IsIgnored(c)) kept += c;
  return kept;
}

// The decimal number at the front of a text with no ignored characters, in the form strtod reads:
// sign, digits with at most one point, and an exponent only when it has digits (D becomes e).
// Nothing else is handed over, so strtod's own extras (hex floats, inf, nan) never come in.
double ReferenceValue(const std::string& text) {
  std::size_t at = 0;
  std::string number;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) number += text[at++];
  bool digits = false;
  bool point = false;
  for (; at < text.size() && (IsDigit(text[at]) || (text[at] == '.' && !point)); ++at) {
    if (text[at] == '.') point = true;
    digits = digits || IsDigit(text[at]);
    number += text[at];
  }
  if (!digits) return 0.0;
  if (at < text.size() && std::string_view("EeDd").find(text[at]) != std::string_view::npos) {
    std::string exponent = "e";
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponent += text[at++];
    bool exponentDigits = false;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
      exponent += text[at];
      exponentDigits = true;
    }
    if (exponentDigits) number += exponent;
  }
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = vintrel::NumericValue(text);
  FUZZ_CHECK(!std::isnan(value));

  const std::string plain = WithoutIgnored(text);
  // The &H and &O forms read their digits without skipping blanks: the properties below are those
  // of the decimal form.
  if (!plain.empty() && plain[0] == '&') return 0;

  std::string spaced;
  for (std::size_t i = 0; i < text.size(); ++i) {
    spaced += text[i];
    spaced += " \t\r\n"[(i + size) % 4];
  }
  FUZZ_CHECK(vintrel::NumericValue(spaced) == value);
  FUZZ_CHECK(vintrel::NumericValue(plain) == value);
  FUZZ_CHECK(value == ReferenceValue(plain));

  if (!plain.empty() && (IsDigit(plain[0]) || plain[0] == '.')) {
    FUZZ_CHECK(vintrel::NumericValue("-" + std::string(text)) == -value);
  }
  return 0;
}
