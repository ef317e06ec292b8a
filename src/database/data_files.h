#pragma once

#include <string_view>

// The files whose bytes the programs keep: the database, its journal, and the board's log, the
// log an import has claimed and the archive. A report or page written over one of them would
// damage it for good, so no output is ever written to one.

namespace vintrel {

// Whether `path` is TALVEX.DAT or TALVEX.JNL of `directory` (empty: the current one): the same
// file by device and inode, whatever the path, letter case or link, or, while neither exists,
// the same name in the same directory in any letter case.
bool NamesDatabaseFileIn(std::string_view path, std::string_view directory);
// The same for the log files of `directory`.
bool NamesLogFileIn(std::string_view path, std::string_view directory);
// Whether the last name of `path` (after the last slash or backslash) is the name of a data file in
// any letter case, in whatever directory: another board's or another database's files look the
// same.
bool HasDataFileName(std::string_view path);

}  // namespace vintrel
