#pragma once

#include <string_view>

// A report appended to the database, the journal or one of the board's log files would damage it
// for good, so the file prompt never takes one of them.

namespace vintrel {

// Whether `path` names TALVEX.DAT or TALVEX.JNL, or the log, the claimed log or the archive of the
// current directory or of a directory that an import of this run took its log from: the same file
// by device and inode, whatever the path, letter case or link.
bool NamesDataFile(std::string_view path);

}  // namespace vintrel
