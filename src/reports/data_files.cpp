/*
 * Tests a path against the current directory's database and log files first, then each directory
 * from LogDirectoriesUsed for logs only.
 */
#include "reports/data_files.h"

#include <string>

#include "database/data_files.h"
#include "import/log_directories.h"

namespace vintrel {

bool NamesDataFile(std::string_view path) {
  if (NamesDatabaseFileIn(path, "") || NamesLogFileIn(path, "")) return true;
  for (const std::string& directory : LogDirectoriesUsed())
    if (NamesLogFileIn(path, directory)) return true;
  return false;
}

}  // namespace vintrel
