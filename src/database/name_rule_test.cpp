#include "database/name_rule.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace vintrel {
namespace {

std::string StoredField(std::string text, std::size_t width = 25) {
  text.resize(width, ' ');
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
    EXPECT_EQ(FileNameMatches(StoredField(c.stored, 12), FileNameKey(c.search)), c.match)
        << '"' << c.search << "\" against \"" << c.stored << '"';
    const std::string key = FileNameKey(c.search);
    EXPECT_EQ(FileFieldMatches(StoredField(c.stored, 12).data(), FieldKeyOf<12>(key), key), c.match)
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
      for (const std::string& stored : {changed, " " + changed.substr(0, 11)}) {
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

// The keys the counting uses say what the record-at-a-time matches say, for every pair of a
// table of stored and typed names: equal keys exactly when the names match.
TEST(NameRule, KeysAgreeWithTheMatches) {
  const std::string users[] = {
      "JOHN SMITH",  " JOHN SMITH", "john smith  ", "J\x82ROME", "", "ABCDEFGHIJKLMNOPQRSTUVWXY",
      "JOHN\tSMITH", "jOhN sMiTh"};
  for (const std::string& stored : users) {
    for (std::string typed : users) {
      typed += "  ";
      std::string field = StoredField(stored);
      std::array<char, 25> storedKey, typedKey;
      UserKeyOfStored(field.data(), storedKey);
      bool fits = UserKeyOfTyped(typed, typedKey);
      EXPECT_EQ(fits && storedKey == typedKey, UserNameMatches(field, NormalisedName(typed)))
          << "'" << stored << "' against '" << typed << "'";
    }
  }
  std::array<char, 25> key;
  EXPECT_FALSE(UserKeyOfTyped(std::string(26, 'A'), key));
  const std::string files[] = {"ABC.ZIP", "  abc.zip",    "abc.ZIP ", " *.ZIP",
                               "",        "TWELVECHARS1", "A B.C",    "\xe4.zip"};
  for (const std::string& stored : files) {
    for (std::string typed : files) {
      typed = " " + typed + " ";
      std::string field = StoredField(stored, 12);
      std::array<char, 12> storedKey, typedKey;
      FileKeyOfStored(field.data(), storedKey);
      bool fits = FileKeyOfTyped(typed, typedKey);
      // The reports' match of the stored name in either case.
      EXPECT_EQ(fits && storedKey == typedKey,
                FileNameMatches(UpperCased(field), FileNameKey(typed)))
          << "'" << stored << "' against '" << typed << "'";
    }
  }
  std::array<char, 12> fileKey;
  EXPECT_FALSE(FileKeyOfTyped("TWELVECHARS12", fileKey));
}

// Eight bytes at a time, every byte value at each place: what UpperLetter makes of each byte.
TEST(NameRule, UpperLettersOfAWordIsUpperLetterOfEachByte) {
  for (int place = 0; place < 8; ++place) {
    for (int value = 0; value < 256; ++value) {
      char bytes[8] = {'a', 'z', '`', '{', 'A', 'Z', '\xe1', ' '};
      bytes[place] = static_cast<char>(value);
      std::uint64_t word;
      std::memcpy(&word, bytes, 8);
      word = UpperLettersOf(word);
      char upper[8];
      std::memcpy(upper, &word, 8);
      for (int i = 0; i < 8; ++i)
        ASSERT_EQ(upper[i], UpperLetter(bytes[i])) << "place " << place << ", byte " << value;
    }
  }
}

}  // namespace
}  // namespace vintrel
