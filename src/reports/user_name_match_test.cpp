#include "reports/user_name_match.h"

#include <gtest/gtest.h>

#include <string>

namespace vintrel {
namespace {

std::string StoredField(std::string text) {
  text.resize(25, ' ');
  return text;
}

TEST(UserNameMatch, UpperCasesOnlyAToZAndDropsOnlyTrailingBlanks) {
  struct {
    std::string stored;  // the 25-byte field
    std::string searched;
    bool matches;
  } cases[] = {
      {StoredField("JOHN SMITH"), "john smith", true},
      {StoredField("john smith"), "JOHN SMITH", true},
      {StoredField("JoHn SmItH"), "jOhN sMiTh", true},
      {StoredField("JOHN SMITH"), "john smith    ", true},
      {StoredField("JOHN SMITH"), " john smith", false},
      {StoredField(" JOHN SMITH"), " john smith", true},
      {StoredField("JOHN SMITHSON"), "john smith", false},
      {StoredField("JOHN"), "john smith", false},
      {StoredField(""), "  ", true},
      {StoredField(""), "", true},
      {std::string(25, '\0'), "", false},
      {StoredField("JOHN\t"), "john", false},
      {StoredField("j\x82rome"), "J\x82ROME", true},   // the byte itself, not a letter to convert
      {StoredField("J\x90ROME"), "j\x82rome", false},  // no case pairs outside a to z
      {StoredField("[ABC]"), "{abc}", false},          // brackets are not letters
      {StoredField("ABCDEFGHIJKLMNOPQRSTUVWXY"), "abcdefghijklmnopqrstuvwxy", true},
      {StoredField("ABCDEFGHIJKLMNOPQRSTUVWXY"), "abcdefghijklmnopqrstuvwxyz", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserNameMatches(c.stored, NormalisedName(c.searched)), c.matches)
        << "'" << c.stored << "' against '" << c.searched << "'";
    // The scan's compare, a word at a time, by the same rule.
    EXPECT_EQ(UserFieldMatches(c.stored.data(), FieldKeyOf<25>(NormalisedName(c.searched))),
              c.matches)
        << "'" << c.stored << "' against '" << c.searched << "', a word at a time";
  }
}

// Names alike but for one byte, at every place of every word of the field (the last word
// overlaps the one before it), in either case, and bytes next to the letters a to z: the word
// compare gives what the byte compare gives.
TEST(UserNameMatch, AWordAtATimeAgreesWithTheRuleWhereverNamesDiffer) {
  const std::string base = "USER0042 ABCDEFGHIJKLMNOP";  // all 25 bytes used
  const char others[] = {'a', 'z',  'A',    'Z',    '`',    '{',    '@', '[',
                         ' ', '\0', '\x80', '\xe1', '\xfa', '\x7f', '0'};
  for (std::size_t at = 0; at < base.size(); ++at) {
    for (char other : others) {
      std::string stored = base;
      stored[at] = other;
      for (const std::string& searched : {base, UpperCased(stored), base.substr(0, at)}) {
        const std::string key = NormalisedName(searched);
        EXPECT_EQ(UserFieldMatches(stored.data(), FieldKeyOf<25>(key)),
                  UserNameMatches(stored, key))
            << "'" << stored << "' against '" << key << "'";
      }
    }
  }
}

TEST(UserNameMatch, NormalisedNameKeepsLeadingBlanksAndOtherBytes) {
  EXPECT_EQ(NormalisedName("  john smith  "), "  JOHN SMITH");
  EXPECT_EQ(NormalisedName("o'neil-\x82z{}"), "O'NEIL-\x82Z{}");
  EXPECT_EQ(NormalisedName("ab\t "), "AB\t");
  EXPECT_EQ(NormalisedName("   "), "");
}

}  // namespace
}  // namespace vintrel
