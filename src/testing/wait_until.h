#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "testing/temp_directory.h"

// For tests: waiting for what another process does (a file it writes, a screen it draws) with a
// deadline, instead of sleeping a while and hoping it was long enough.

namespace vintrel {

inline constexpr std::chrono::milliseconds kWaitDeadline{10000};

// Asks `ready` every 20 ms until it holds or the deadline has passed; whether it held.
template <typename Ready>
bool WaitUntil(Ready ready, std::chrono::milliseconds deadline = kWaitDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Waits until the file holds something; what it holds then (empty when the deadline passed).
inline std::string WaitForFile(const std::filesystem::path& path,
                               std::chrono::milliseconds deadline = kWaitDeadline) {
  std::string contents;
  WaitUntil([&] { return !(contents = ReadWholeFile(path)).empty(); }, deadline);
  return contents;
}

}  // namespace vintrel
