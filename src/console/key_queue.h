#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>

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
