/*
 * Checks NumericValue against tables of short texts and, in a plain test at the end, against long
 * texts built at run time. Each table is instantiated under its own name and runs through the one
 * parameterized test, so a failure shows its group and its text. Results are compared exactly,
 * with no tolerance: a value one rounding step off fails.
 */
#include "platform/numeric_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace vintrel {
namespace {

struct ValueCase {
  const char* text;
  double expected;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValueCase. Without it a case would be listed as raw bytes, a pointer among them.
void PrintTo(const ValueCase& value, std::ostream* out) {
  *out << testing::PrintToString(std::string(value.text));
}

class NumericValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(NumericValueTest, ReadsTheLeadingNumber) {
  // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign of a zero is not checked.
  EXPECT_EQ(NumericValue(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// An exponent mark without digits leaves the number before it: "1E-" is 1. Leading zeros do not
// make a number octal.
INSTANTIATE_TEST_SUITE_P(
    Decimal, NumericValueTest,
    testing::Values(ValueCase{"42", 42}, ValueCase{"+7", 7}, ValueCase{"-3", -3},
                    ValueCase{"0.25", 0.25}, ValueCase{".5", 0.5}, ValueCase{"5.", 5},
                    ValueCase{"007", 7}, ValueCase{"0.1", 0.1}, ValueCase{"1.5E3", 1500},
                    ValueCase{"1.5e-3", 0.0015}, ValueCase{"2D2", 200}, ValueCase{"2d+2", 200},
                    ValueCase{"1E", 1}, ValueCase{"1E-", 1}, ValueCase{"12.5E0", 12.5},
                    ValueCase{"999999999999999", 999999999999999.0},
                    ValueCase{"1234567890123456", 1234567890123456.0}, ValueCase{"12e1", 120}));

INSTANTIATE_TEST_SUITE_P(IgnoredCharacters, NumericValueTest,
                         testing::Values(ValueCase{"1 2", 12}, ValueCase{" - 3", -3},
                                         ValueCase{"\t\r\n9", 9}, ValueCase{"1\t2\n3\r4", 1234},
                                         ValueCase{"1 . 5", 1.5}, ValueCase{"1 E 2", 100},
                                         ValueCase{"1E - 2", 0.01}));

// "1E2E3" ends at its second E, giving 100; in "2E+X" the exponent has no digits and is dropped,
// giving 2.
INSTANTIATE_TEST_SUITE_P(StopsAtTheFirstForeignCharacter, NumericValueTest,
                         testing::Values(ValueCase{"12AB", 12}, ValueCase{"1.2.3", 1.2},
                                         ValueCase{"3-4", 3}, ValueCase{"1E2E3", 100},
                                         ValueCase{"7,5", 7}, ValueCase{"5\x1a", 5},
                                         ValueCase{"2E+X", 2}));

INSTANTIATE_TEST_SUITE_P(NoNumber, NumericValueTest,
                         testing::Values(ValueCase{"", 0}, ValueCase{"   ", 0}, ValueCase{".", 0},
                                         ValueCase{"-", 0}, ValueCase{"--5", 0},
                                         ValueCase{"+-5", 0}, ValueCase{"ABC", 0},
                                         ValueCase{"E5", 0}, ValueCase{"-&H10", 0}));

// Blanks count differently here: they are skipped before the "&" but end the number after it, so
// "&H1 2" is 1 where "1 2" is 12. A digit too large for the base ends it too: "&O78" is 7.
INSTANTIATE_TEST_SUITE_P(
    HexAndOctal, NumericValueTest,
    testing::Values(ValueCase{"&H1F", 31}, ValueCase{"&hff", 255}, ValueCase{"&HFFFF", 65535},
                    ValueCase{"&H10000", 65536}, ValueCase{"&O17", 15}, ValueCase{"&o777", 511},
                    ValueCase{"&17", 15}, ValueCase{"  &H10", 16}, ValueCase{"&H1G", 1},
                    ValueCase{"&O78", 7}, ValueCase{"&H", 0}, ValueCase{"&", 0}, ValueCase{"&8", 0},
                    ValueCase{"&H 1", 0}, ValueCase{"&H1 2", 1}, ValueCase{"& 7", 0},
                    ValueCase{"&H1.5", 1}, ValueCase{"&HFFFFFFFFFFFFF", 4503599627370495.0},
                    // 2^64 + 1 needs 65 bits: rounded once, to 2^64.
                    ValueCase{"&O2000000000000000000001", 18446744073709551616.0}));

// A zero stays zero whatever its exponent. 4.9E-324 is the smallest value above zero that a double
// holds and must not become 0.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, NumericValueTest,
    testing::Values(ValueCase{"1E400", HUGE_VAL}, ValueCase{"-1E400", -HUGE_VAL},
                    ValueCase{"1E999999999999999999999", HUGE_VAL}, ValueCase{"1E-400", 0},
                    ValueCase{"1E-99999999999999999999", 0}, ValueCase{"0E999999999", 0},
                    ValueCase{"1.8E308", HUGE_VAL}, ValueCase{"4.9E-324", 4.9E-324}));

TEST(NumericValue, LongDigitRunsAreRoundedCorrectly) {
  EXPECT_EQ(NumericValue(std::string(10000, '9')), HUGE_VAL);
  EXPECT_EQ(NumericValue("1" + std::string(300, '0')), 1E300);
  // The digit stands for 1E-10000 and the exponent brings it back to 0.1, so the range can be
  // judged only after the point's position and the exponent are combined.
  EXPECT_EQ(NumericValue("0." + std::string(9999, '0') + "1E9999"), 0.1);
  EXPECT_EQ(NumericValue(std::string(10000, '0') + "25"), 25);
  // A long tail just past a halfway point still decides the rounding.
  EXPECT_EQ(NumericValue("9007199254740993." + std::string(5000, '0') + "1"), 9007199254740994.0);
  // 2^53 + 1 lies halfway between two doubles; the tie goes to the even one, 2^53.
  EXPECT_EQ(NumericValue("9007199254740993"), 9007199254740992.0);
  // 300 hex digits are 1200 bits, more than the 1024 a double's range allows.
  EXPECT_EQ(NumericValue("&H" + std::string(300, 'F')), HUGE_VAL);
  EXPECT_EQ(NumericValue("&" + std::string(10000, '7')), HUGE_VAL);
  EXPECT_EQ(NumericValue("&H" + std::string(10000, '0') + "A"), 10);
}

}  // namespace
}  // namespace vintrel
