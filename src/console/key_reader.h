#pragma once

#include <deque>
#include <functional>
#include <string>

// The one decoder of a terminal's input, for both views: an escape sequence is one key, a
// character of the locale's set is its code page 437 byte, and a byte sequence the locale cannot
// decode is dropped alone, so that every key after it still arrives.

namespace vintrel {

enum class InputKind { kNone, kByte, kCode };

// One read of a terminal: a byte, a key code of the terminal library, or nothing in time.
struct RawInput {
  InputKind kind = InputKind::kNone;
  int value = 0;
  bool operator==(const RawInput&) const = default;
};

// An ESC that starts no sequence the terminal library knows is followed at once by the rest of
// what the terminal sent, or by nothing; within a sequence a byte may come a little later over a
// slow line.
inline constexpr int kEscapeFollowMilliseconds = 25;
inline constexpr int kSequenceByteMilliseconds = 100;

struct TerminalInput {
  std::function<RawInput(int milliseconds)> read;  // the next input within the time, or kNone
  std::deque<RawInput> unread;                     // read past the end of a key: the next reads
};

// The input put back first, else a read.
RawInput NextInput(TerminalInput& input, int milliseconds);

// The key that the byte `first` begins, with what else belongs to it read: an ESC and its
// sequence, the bytes of a character, or the byte itself. Empty when it is no key (a character
// code page 437 lacks, a byte the locale cannot decode).
std::string KeyOfByte(TerminalInput& input, unsigned char first);

// The key of an escape sequence of which the bytes after ESC, `afterEscape`, have come: read from
// the terminal, or the terminal library's string for a code that only began a sequence (the
// start of a mouse report).
std::string EscapeKey(TerminalInput& input, std::string afterEscape);

}  // namespace vintrel
