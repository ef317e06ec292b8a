#pragma once

#include <chrono>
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

// Keys wait here in the order they were typed until the program asks for them. A poll may read
// the terminal at most once per kPollInterval (a read costs a system call, and a listing polls
// before every record), but every key a read brings is kept: a burst of typed-ahead keys acts as
// if each key had come on its own.

namespace vintrel {

inline constexpr auto kPollInterval = std::chrono::milliseconds(1);

struct KeyQueue {
  std::deque<std::string> keys;
  std::chrono::steady_clock::time_point lastRead{};
};

// Moves the keys the terminal holds now into `keys`; with wait, first blocks until there is one.
using KeyReader = std::function<void(std::deque<std::string>& keys, bool wait)>;

// The oldest waiting key, reading the terminal when none waits; empty for a poll that finds none.
std::string NextQueuedKey(KeyQueue& queue, bool wait, std::chrono::steady_clock::time_point now,
                          const KeyReader& read);

}  // namespace vintrel
