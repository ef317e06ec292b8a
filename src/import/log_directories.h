#pragma once

#include <string>
#include <vector>

#include "database/data_files.h"

// The board's files that an import reads, renames and extends, and the directories the imports of
// this run took them from, so that no report is ever appended to one of them.

namespace vintrel {

void NoteLogDirectory(const std::string& directory);
// In the order first used, each once.
const std::vector<std::string>& LogDirectoriesUsed();

}  // namespace vintrel
