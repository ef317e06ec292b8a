#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// The test for bytes that would act instead of being printed (stand_in.h says which), on its own
// so that the line written in place (console.h) can ask it without the rest of the stand-ins.

namespace vintrel {

// Not zero when any of the 8 bytes at `at` is below 32 or is 127. For bytes below 128 the carry
// test finds exactly the ones below 32 (or equal to 127, after the exclusive or); a byte of 128 or
// more has its high bit set and never counts.
inline std::uint64_t ControlBitsOfWord(const char* at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  const std::uint64_t below32 = (word - kOnes * 32) & ~word & kHighs;
  const std::uint64_t del = word ^ (kOnes * 127);
  return below32 | ((del - kOnes) & ~del & kHighs);
}

inline bool WordHoldsControlByte(const char* at) {
  return ControlBitsOfWord(at) != 0;
}

// Every item of a report passes here, so eight bytes are looked at in one step, and the words'
// findings are gathered before the one branch on them; the last word overlaps the one before it.
inline bool HoldsControlByte(std::string_view bytes) {
  const char* next = bytes.data();
  std::size_t size = bytes.size();
  if (size < 8) {
    for (std::size_t i = 0; i < size; ++i) {
      auto value = static_cast<unsigned char>(next[i]);
      if (value < 32 || value == 127) return true;
    }
    return false;
  }
  std::uint64_t found = ControlBitsOfWord(next + size - 8);
  for (std::size_t at = 0; at + 8 < size; at += 8) found |= ControlBitsOfWord(next + at);
  return found != 0;
}

}  // namespace vintrel
