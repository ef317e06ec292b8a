#include "platform/table_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vintrel {
namespace {

struct alignas(32) Slot {
  char bytes[32];
};

// Small blocks from the heap, large ones mapped: each aligned as asked (a large one on a 2 MB
// boundary), every byte of it usable up to its end, and a table that grows through both kinds
// keeps what it held.
TEST(TableMemory, AlignedUsableAndKeptThroughGrowth) {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  for (std::size_t bytes : {std::size_t{64}, kHuge - 32, kHuge, kHuge + 32, 3 * kHuge + 4096}) {
    void* block = AllocateTableMemory(bytes, 32);
    auto at = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_EQ(at % 32, 0u) << bytes;
    if (bytes >= kHuge) {
      EXPECT_EQ(at % kHuge, 0u) << bytes;
    }
    std::memset(block, 0xA5, bytes);
    EXPECT_EQ(static_cast<unsigned char*>(block)[bytes - 1], 0xA5);
    FreeTableMemory(block, bytes, 32);
  }
  std::vector<Slot, TableAllocator<Slot>> table;
  for (std::size_t i = 0; i < 3 * kHuge / sizeof(Slot); ++i) {
    Slot slot;
    std::memset(slot.bytes, static_cast<int>(i % 251), sizeof slot.bytes);
    table.push_back(slot);
  }
  for (std::size_t i = 0; i < table.size(); i += 997)
    ASSERT_EQ(static_cast<unsigned char>(table[i].bytes[31]), i % 251) << i;
}

}  // namespace
}  // namespace vintrel
