/*
 * Tells whether a path means the database, its journal or a log file, either within a given
 * directory or by its last component alone, ignoring case.
 */
#include "database/data_files.h"

#include <string>

#include "database/import_journal.h"
#include "database/transfer_database.h"
#include "platform/ascii_text.h"
#include "platform/file_names.h"

namespace vintrel {

namespace {

bool SameAsNamed(std::string_view path, std::string_view directory, const char* name) {
  // Without a directory the bare name is compared; returning here also keeps back() off an empty
  // string.
  if (directory.empty()) return SameFile(path, name);
  std::string named(directory);
  // A separator is added only when missing: both "DATA" and "DATA\" lead to "DATA\" plus the name.
  if (named.back() != '\\' && named.back() != '/') named += '\\';
  return SameFile(path, named + name);
}

}  // namespace

bool NamesDatabaseFileIn(std::string_view path, std::string_view directory) {
  for (const char* name : {kDatabaseName, kJournalName})
    if (SameAsNamed(path, directory, name)) return true;
  return false;
}

bool NamesLogFileIn(std::string_view path, std::string_view directory) {
  for (const char* name : kLogFileNames)
    if (SameAsNamed(path, directory, name)) return true;
  return false;
}

bool HasDataFileName(std::string_view path) {
  std::size_t separator = path.find_last_of("/\\");
  // "A\B/C.TXT" leaves "C.TXT"; a path ending in a separator leaves an empty name.
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  if (SameIgnoringCase(name, kDatabaseName) || SameIgnoringCase(name, kJournalName)) return true;
  for (const char* log : kLogFileNames)
    if (SameIgnoringCase(name, log)) return true;
  return false;
}

}  // namespace vintrel
