/*
 * Compares FormatNumber's exact output with expected strings, grouped by what decides the form:
 * size, rounding, small fractions and the ends of the float range. The expected strings include
 * the leading space that stands in for a plus sign. Values that are not finite have no printed
 * form and are tested apart, by the failure they raise.
 */
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>

#include "platform/failure.h"
#include "testing/failure_capture.h"

namespace vintrel {
namespace {

struct FormatCase {
  float value;
  const char* expected;
};

// Nine significant digits are enough to tell any two floats apart, so neighbouring values do not
// look the same in a failure message.
void PrintTo(const FormatCase& format, std::ostream* out) {
  *out << std::setprecision(9) << format.value << " as \"" << format.expected << '"';
}

class FormatNumberTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTest, PrintsSevenSignificantDigits) {
  EXPECT_EQ(FormatNumber(GetParam().value), GetParam().expected);
}

// Plain notation ends after seven integer digits: 9999999 still fits, while 10000000 is the digit
// 1 with exponent 7, which makes eight places. Negative zero compares equal to zero and so prints
// without a minus sign.
INSTANTIATE_TEST_SUITE_P(
    WholeNumbers, FormatNumberTest,
    testing::Values(FormatCase{0.0f, " 0"}, FormatCase{-0.0f, " 0"}, FormatCase{5.0f, " 5"},
                    FormatCase{-3.0f, "-3"}, FormatCase{100.0f, " 100"},
                    FormatCase{1000000.0f, " 1000000"}, FormatCase{9999999.0f, " 9999999"},
                    FormatCase{10000000.0f, " 1E+07"}, FormatCase{-10000000.0f, "-1E+07"},
                    FormatCase{17000000.0f, " 1.7E+07"},
                    // 16777217 is not a float: it is stored as 16777216.
                    FormatCase{16777217.0f, " 1.677722E+07"}));

// Exact ties of the eighth digit round up, not to even.
INSTANTIATE_TEST_SUITE_P(
    Rounding, FormatNumberTest,
    testing::Values(FormatCase{12345665.0f, " 1.234567E+07"},
                    FormatCase{12345675.0f, " 1.234568E+07"}, FormatCase{1234567.375f, " 1234567"},
                    FormatCase{1234567.5f, " 1234568"}, FormatCase{9999999.5f, " 1E+07"},
                    // 0.01f is 0.0099999997...: the carry runs through all
                    // seven digits.
                    FormatCase{0.01f, " .01"}, FormatCase{1.0f / 3.0f, " .3333333"},
                    FormatCase{2.0f / 3.0f, " .6666667"}));

INSTANTIATE_TEST_SUITE_P(
    Fractions, FormatNumberTest,
    testing::Values(FormatCase{0.5f, " .5"}, FormatCase{-0.5f, "-.5"}, FormatCase{0.1f, " .1"},
                    FormatCase{123.456f, " 123.456"}, FormatCase{1.5f, " 1.5"},
                    FormatCase{0.0000001f, " .0000001"}, FormatCase{0.0000012f, " .0000012"},
                    FormatCase{0.00000012f, " 1.2E-07"}, FormatCase{0.000000015f, " 1.5E-08"},
                    FormatCase{-0.00000001f, "-1E-08"}));

// The smallest denormal has a single significant bit, yet it prints seven digits, because they
// come from its exact decimal expansion.
INSTANTIATE_TEST_SUITE_P(
    RangeEnds, FormatNumberTest,
    testing::Values(FormatCase{1e38f, " 1E+38"},
                    FormatCase{std::numeric_limits<float>::max(), " 3.402823E+38"},
                    FormatCase{std::numeric_limits<float>::min(), " 1.175494E-38"},
                    FormatCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45"}));

// Both infinities and NaN must raise the failure, so the check has to come before the sign and
// digits are worked out.
TEST(FormatNumber, ValuesNoArithmeticCanYieldRaiseOverflow) {
  for (const float value : {std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::nanf("")}) {
    EXPECT_EQ(FailureOf([&] { FormatNumber(value); }), kOverflow) << value;
  }
}

}  // namespace
}  // namespace vintrel
