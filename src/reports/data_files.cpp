#include "reports/data_files.h"

#include <string>

#include "database/import_journal.h"
#include "database/transfer_database.h"
#include "import/log_directories.h"
#include "platform/file_layer.h"

namespace vintrel {

bool NamesDataFile(std::string_view path) {
  for (const char* name : {kDatabaseName, kJournalName})
    if (SameFile(path, name)) return true;
  for (const char* name : kLogFileNames)
    if (SameFile(path, name)) return true;
  for (const std::string& directory : LogDirectoriesUsed()) {
    for (const char* name : kLogFileNames)
      if (SameFile(path, directory + "\\" + name)) return true;
  }
  return false;
}

}  // namespace vintrel
