#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testing/wait_until.h"

// For tests: whether a process that a test started, or that the program started, still runs.

namespace vintrel {

// Whether the process is alive (a zombie waiting for its parent does not count).
inline bool ProcessLives(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // pid (name) state ...: the name may hold blanks, so read after its last ')'.
  std::istringstream fields(line.substr(line.rfind(')') + 1));
  char state = 0;
  return fields >> state && state != 'Z';
}

// Waits up to two seconds for the process to go (a killed process takes a moment); whether it
// still lives then.
inline bool ProcessOutlives(pid_t process) {
  return !WaitUntil([&] { return !ProcessLives(process); }, std::chrono::milliseconds(2000));
}

}  // namespace vintrel
