#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"

// Bytes of a data field (a caller's name, a file name) that would act instead of being printed:
// on the printer every byte below 32 and byte 127 (a form feed ejects a page, ESC starts a setup
// code, a bare LF breaks the line); in a report file byte 26, which would become the file's end
// mark, where the next report starts writing. Each is written as a full stop instead. Only the
// items pass here: the line ends and zone blanks that PrintItem adds do not. The screen gets every
// byte (its view draws each one as a glyph).

namespace vintrel {

inline constexpr char kStandIn = '.';

bool PrinterNeedsStandIns(std::string_view bytes);

// Whether any of the 8 bytes at `at` is 26 (it becomes a zero byte, which the carry test finds).
inline bool WordHoldsEndMark(const char* at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  word ^= kOnes * 26;
  return ((word - kOnes) & ~word & kHighs) != 0;
}

// Every item of a report file passes here, so eight bytes are looked at in one step; the last
// word overlaps the one before it.
inline bool HoldsEndMark(std::string_view bytes) {
  const char* next = bytes.data();
  std::size_t size = bytes.size();
  if (size < 8) {
    for (std::size_t i = 0; i < size; ++i)
      if (next[i] == 26) return true;
    return false;
  }
  for (std::size_t at = 0; at + 8 < size; at += 8)
    if (WordHoldsEndMark(next + at)) return true;
  return WordHoldsEndMark(next + size - 8);
}

inline bool NeedsStandIns(ChannelKind kind, std::string_view bytes) {
  switch (kind) {
    case ChannelKind::kFile:
      return HoldsEndMark(bytes);
    case ChannelKind::kPrinter:
      return PrinterNeedsStandIns(bytes);
    case ChannelKind::kScreen:
      break;
  }
  return false;
}

// `bytes` with each byte that the channel must not receive replaced by kStandIn.
std::string WithStandIns(ChannelKind kind, std::string_view bytes);

}  // namespace vintrel
