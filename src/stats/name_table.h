#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/table_memory.h"

// Counters per distinct name, keyed by a fixed-width key. The key sits in its slot of an
// open-addressing table beside the number of its counters, so a lookup reads one slot (16 bytes
// for a file key, 32 for a user key, never across a cache line) and then its counters, which sit
// in one array in the order the names first came: the busy names, seen early, share a few cache
// lines. Lookups of a run of records can fetch their slots ahead (PrefetchSlot), so their cache
// misses overlap. Per distinct name this costs its counters plus two to four slots; nothing else
// grows with the database.

namespace vintrel {

template <std::size_t Width>
struct alignas(Width + 4 <= 16 ? 16 : 32) NameSlot {
  std::array<char, Width> key;
  std::uint32_t number;  // the counters' index plus one; 0: a free slot
};

template <std::size_t Width, typename Counts>
struct NameTable {
  std::size_t size = 0;  // distinct names, the length of `counts`
  std::vector<Counts, TableAllocator<Counts>> counts;
  std::vector<NameSlot<Width>, TableAllocator<NameSlot<Width>>> slots =
      std::vector<NameSlot<Width>, TableAllocator<NameSlot<Width>>>(1024);
};

// The steps of KeyHash, for a caller that holds the key's 8-byte words already: the words at 0,
// 8, ... and, when the width is no multiple of 8, the last 8 bytes, overlapping the word before.
template <std::size_t Width>
struct KeyHasher {
  static_assert(Width >= 8);
  std::uint64_t hash = 0x9E3779B97F4A7C15ull * Width;
  void Mix(std::uint64_t word) {
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 29;
  }
  std::uint32_t Value() const {
    return static_cast<std::uint32_t>((hash * 0x94D049BB133111EBull) >> 32);
  }
};

template <std::size_t Width>
std::uint32_t KeyHash(const std::array<char, Width>& key) {
  KeyHasher<Width> hasher;
  auto mix = [&hasher, &key](std::size_t offset) {
    std::uint64_t word;
    std::memcpy(&word, key.data() + offset, 8);
    hasher.Mix(word);
  };
  std::size_t offset = 0;
  for (; offset + 8 <= Width; offset += 8) mix(offset);
  if (offset < Width) mix(Width - 8);  // the tail, overlapping the last word
  return hasher.Value();
}

// Word by word, the tail overlapping the last word: no call to memcmp for a dozen bytes.
template <std::size_t Width>
bool SameKey(const std::array<char, Width>& a, const std::array<char, Width>& b) {
  static_assert(Width >= 8);
  std::uint64_t differ = 0;
  auto compare = [&](std::size_t offset) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + offset, 8);
    std::memcpy(&y, b.data() + offset, 8);
    differ |= x ^ y;
  };
  std::size_t offset = 0;
  for (; offset + 8 <= Width; offset += 8) compare(offset);
  if (offset < Width) compare(Width - 8);
  return differ == 0;
}

template <std::size_t Width, typename Counts>
void PrefetchSlot(const NameTable<Width, Counts>& table, std::uint32_t hash) {
  __builtin_prefetch(&table.slots[hash & (table.slots.size() - 1)]);
}

template <std::size_t Width, typename Counts>
void GrowSlots(NameTable<Width, Counts>& table) {
  std::vector<NameSlot<Width>, TableAllocator<NameSlot<Width>>> slots(table.slots.size() * 2);
  std::size_t mask = slots.size() - 1;
  for (const NameSlot<Width>& slot : table.slots) {
    if (slot.number == 0) continue;
    std::size_t at = KeyHash(slot.key) & mask;
    while (slots[at].number != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
  table.slots = std::move(slots);
}

// Adds `key` with zero counters at the free slot `at`; returns the counters' index.
template <std::size_t Width, typename Counts>
[[gnu::noinline]] std::uint32_t AddName(NameTable<Width, Counts>& table, std::size_t at,
                                        const std::array<char, Width>& key) {
  std::uint32_t index = static_cast<std::uint32_t>(table.size++);
  table.counts.push_back(Counts{});
  table.slots[at] = {key, index + 1};
  if (table.size * 2 > table.slots.size()) GrowSlots(table);
  return index;
}

// The index in `counts` of the counters of `key` (whose KeyHash is `hash`), zero counters added
// the first time it is seen. Nearly every lookup finds its name, so that part is inlined into
// the counting loop; adding a name is a call.
template <std::size_t Width, typename Counts>
[[gnu::always_inline]] inline std::uint32_t EntryOf(NameTable<Width, Counts>& table,
                                                    const std::array<char, Width>& key,
                                                    std::uint32_t hash) {
  std::size_t mask = table.slots.size() - 1;
  std::size_t at = hash & mask;
  while (std::uint32_t number = table.slots[at].number) {
    if (SameKey(table.slots[at].key, key)) return number - 1;
    at = (at + 1) & mask;
  }
  return AddName(table, at, key);
}

// The counters of `key`, zero the first time it is seen; valid until the next name is added.
template <std::size_t Width, typename Counts>
Counts& CountsOf(NameTable<Width, Counts>& table, const std::array<char, Width>& key) {
  return table.counts[EntryOf(table, key, KeyHash(key))];
}

// Every name with its counters, in no particular order.
template <std::size_t Width, typename Counts, typename Visit>
void ForEachName(const NameTable<Width, Counts>& table, Visit visit) {
  for (const NameSlot<Width>& slot : table.slots)
    if (slot.number != 0) visit(slot.key, table.counts[slot.number - 1]);
}

}  // namespace vintrel
