#include "reports/file_name_match.h"

#include <gtest/gtest.h>

#include "testing/report_test_fixture.h"

namespace vintrel {
namespace {

TEST(FileNameMatch, TrimsBothSidesUpperCasesOnlyTheSearch) {
  struct {
    const char* search;
    const char* stored;  // padded to the 12 characters of the field
    bool match;
  } cases[] = {
      {"ABC.ZIP", "ABC.ZIP", true},
      {"abc.zip", "ABC.ZIP", true},
      {"aBc.ZiP", "ABC.ZIP", true},
      {"ABC.ZIP", "abc.zip", false},  // the stored name keeps its case
      {"abc.zip", "abc.zip", false},
      {"  ABC.ZIP  ", "ABC.ZIP", true},
      {"ABC.ZIP", "  ABC.ZIP", true},
      {"ABC", "ABC.ZIP", false},  // no partial match
      {"ABC.ZI", "ABC.ZIP", false},
      {"ABC .ZIP", "ABC.ZIP", false},  // inner blanks count
      {"*.ZIP", "ABC.ZIP", false},     // no wildcards
      {"*.ZIP", "*.ZIP", true},
      {"???.ZIP", "ABC.ZIP", false},
      {"TWELVECHARS1", "TWELVECHARS1", true},
      {"TWELVECHARS12", "TWELVECHARS1", false},  // 13 characters never match
      {"", "", true},                            // an empty name finds the blank field
      {"   ", "", true},
      {"", "A", false},
      {"\xe4.ZIP", "\xc4.ZIP", false},  // only a to z change case
      {"\xe4.zip", "\xe4.ZIP", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileNameMatches(Padded(c.stored, 12), FileNameKey(c.search)), c.match)
        << '"' << c.search << "\" against \"" << c.stored << '"';
  }
}

// Keys are compared trimmed: one with a blank at its end matches no stored name, blanks or not.
TEST(FileNameMatch, AKeyEndingInABlankNeverMatches) {
  EXPECT_FALSE(FileNameMatches("ABC         ", "ABC "));
  EXPECT_FALSE(FileNameMatches("ABC ", "ABC "));
  EXPECT_TRUE(FileNameMatches("ABC         ", "ABC"));
}

}  // namespace
}  // namespace vintrel
