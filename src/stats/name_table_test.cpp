#include "stats/name_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vintrel {
namespace {

struct Count {
  std::uint64_t value;
};

// Many more keys than the first table holds, so it grows several times, with keys that differ
// only in their tail (the overlapping last word of the hash) and in their first byte.
TEST(NameTable, CountsEveryKeyThroughGrowth) {
  NameTable<12, Count> table;
  std::map<std::string, std::uint64_t> expected;
  for (std::uint64_t i = 0; i < 50000; ++i) {
    std::array<char, 12> key;
    key.fill(' ');
    std::string digits = std::to_string((i * 7919) % 20011);
    std::copy(digits.begin(), digits.end(), key.begin() + (i % 2 ? 12 - digits.size() : 0));
    ++CountsOf(table, key).value;
    ++expected[std::string(key.data(), 12)];
  }
  ASSERT_EQ(table.size, expected.size());
  for (const auto& [text, count] : expected) {
    std::array<char, 12> key;
    std::copy(text.begin(), text.end(), key.begin());
    EXPECT_EQ(CountsOf(table, key).value, count) << text;
  }
  EXPECT_EQ(table.size, expected.size()) << "a lookup of a known key added an entry";
}

}  // namespace
}  // namespace vintrel
