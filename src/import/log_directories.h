#pragma once

#include <string>
#include <vector>

// The board's files that an import reads, renames and extends, and the directories the imports of
// this run took them from, so that no report is ever appended to one of them.

namespace vintrel {

inline constexpr const char* kLogFileNames[] = {"DOWNLOAD.TXT", "DOWNLOAD.$$$", "DOWNLOAD.OLD"};

void NoteLogDirectory(const std::string& directory);
// In the order first used, each once.
const std::vector<std::string>& LogDirectoriesUsed();

}  // namespace vintrel
