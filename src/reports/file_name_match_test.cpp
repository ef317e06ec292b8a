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
    const std::string key = FileNameKey(c.search);
    EXPECT_EQ(FileFieldMatches(Padded(c.stored, 12).data(), FieldKeyOf<12>(key), key), c.match)
        << '"' << c.search << "\" against \"" << c.stored << "\", a word at a time";
  }
}

// Names alike but for one byte anywhere in the field, with blanks before or after them, and
// keys with a blank at their end or longer than the field: the word compare gives what the
// byte compare gives.
TEST(FileNameMatch, AWordAtATimeAgreesWithTheRuleWhereverNamesDiffer) {
  const std::string base = "FILE0A1B.ZIP";
  const char others[] = {'a', 'z', 'A', ' ', '\0', '\xe1', '.', '*'};
  for (std::size_t at = 0; at < base.size(); ++at) {
    for (char other : others) {
      std::string changed = base;
      changed[at] = other;
      for (const std::string& stored : {changed, " " + changed.substr(0, 11), changed}) {
        for (const std::string& key :
             {base, changed, base.substr(0, at), base + " ", base + "X", std::string()}) {
          EXPECT_EQ(FileFieldMatches(stored.data(), FieldKeyOf<12>(key), key),
                    FileNameMatches(stored, key))
              << '"' << key << "\" against \"" << stored << '"';
        }
      }
    }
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
