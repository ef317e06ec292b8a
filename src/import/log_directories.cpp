/*
 * Holds one process-wide list of directories, filled through one function and read by reference
 * through the other.
 */
#include "import/log_directories.h"

#include <algorithm>

namespace vintrel {

namespace {

std::vector<std::string>& Directories() {
  static std::vector<std::string> directories;
  return directories;
}

}  // namespace

void NoteLogDirectory(const std::string& directory) {
  std::vector<std::string>& directories = Directories();
  // Exact string comparison: "C:\\PCB" and "c:\\pcb" stay two entries.
  if (std::find(directories.begin(), directories.end(), directory) == directories.end())
    directories.push_back(directory);
}

const std::vector<std::string>& LogDirectoriesUsed() {
  return Directories();
}

}  // namespace vintrel
