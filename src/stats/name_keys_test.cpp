#include "stats/name_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace vintrel {
namespace {

// The fields around the names hold small letters and bytes from 0x80 up, so a key that read
// past its field, or upper-cased what it should keep, would differ.
TransferRecord Surrounded() {
  TransferRecord record;
  record.bytes.fill('q');
  record.bytes[0] = 'd';
  record.bytes[kUserNameField.offset + kUserNameField.width] = '\xe1';
  record.bytes[kFileNameField.offset - 1] = 'z';
  record.bytes[kFileNameField.offset + kFileNameField.width] = '\x80';
  return record;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Every byte value at every place of the user name, the other places a mixed-case name: the key
// built with its hash is the name with a to z upper-cased, equal to MakeUserKey's, and the hash
// is KeyHash of that key.
TEST(NameKeys, HashedUserKeyUpperCasesEveryByteAsStored) {
  const std::string base = "john Smith {`@[} ~\x7f\xe1z abc";
  ASSERT_EQ(base.size(), kUserKeyWidth);
  for (std::size_t at = 0; at < kUserKeyWidth; ++at) {
    for (int value = 0; value < 256; ++value) {
      std::string name = base;
      name[at] = static_cast<char>(value);
      TransferRecord record = Surrounded();
      std::copy(name.begin(), name.end(), record.bytes.begin() + kUserNameField.offset);
      UserKey expected;
      for (std::size_t i = 0; i < kUserKeyWidth; ++i) expected[i] = Upper(name[i]);
      UserKey plain, hashed;
      MakeUserKey(record, plain);
      std::uint32_t hash = MakeHashedUserKey(record, hashed);
      ASSERT_EQ(plain, expected) << "place " << at << ", byte " << value;
      ASSERT_EQ(hashed, expected) << "place " << at << ", byte " << value;
      ASSERT_EQ(hash, KeyHash(expected)) << "place " << at << ", byte " << value;
    }
  }
}

// File names as stored, with and without leading blanks: the key drops the leading blanks,
// upper-cases a to z, pads on the right; the hash is KeyHash of that key.
TEST(NameKeys, HashedFileKeyDropsLeadingBlanksAndFoldsCase) {
  struct Case {
    std::string stored;  // the field's 12 bytes
    std::string key;
  } cases[] = {
      {"QTTA0J.ARJ  ", "QTTA0J.ARJ  "},
      {"abcdefgh.zip", "ABCDEFGH.ZIP"},
      {" foo.Zip    ", "FOO.ZIP     "},
      {"      A.TXT ", "A.TXT       "},
      {"           x", "X           "},
      {"            ", "            "},
      {"\xe1\x80 a b.c   d", "\xe1\x80 A B.C   D"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.stored.size(), kFileKeyWidth);
    TransferRecord record = Surrounded();
    std::copy(c.stored.begin(), c.stored.end(), record.bytes.begin() + kFileNameField.offset);
    FileKey expected;
    std::copy(c.key.begin(), c.key.end(), expected.begin());
    FileKey plain, hashed;
    MakeFileKey(record, plain);
    std::uint32_t hash = MakeHashedFileKey(record, hashed);
    EXPECT_EQ(plain, expected) << '"' << c.stored << '"';
    EXPECT_EQ(hashed, expected) << '"' << c.stored << '"';
    EXPECT_EQ(hash, KeyHash(expected)) << '"' << c.stored << '"';
  }
}

}  // namespace
}  // namespace vintrel
