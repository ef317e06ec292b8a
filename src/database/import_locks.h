#pragma once

#include <cstdint>
#include <string>

#include "platform/file_layer.h"

// The locks of an import, which every program that changes the database or takes a board's log
// holds first: the current directory's (one import at a time per database, and no report takes
// its length meanwhile) and the board's (one import at a time per board, whichever database it
// goes to). Each is TALVEX.LCK in its directory (platform/lock_file.h), one lock file for both
// uses, so that a directory that holds a database and a board is one lock for both.

namespace vintrel {

inline constexpr const char* kLockFileName = "TALVEX.LCK";

struct ImportLocks {
  FileId database = kNoFile;
  FileId board = kNoFile;
};

// Takes the current directory's lock, then the board's when `boardDirectory` is another
// directory; neither is waited for. Held by another import: 55, nothing changed. A lock file
// that only this account could have opened is refused: 75.
ImportLocks LockForImport(const std::string& boardDirectory);
// Lets go of both, the board's first.
void UnlockImport(ImportLocks& locks);

// The length of TALVEX.DAT (open as `database`) as no import is writing it: taken under the
// lock's shared moment, which waits for an import in its writes. An account that may not open
// the lock file gets the length as it is while no journal is seen before and after and it does
// not change, and otherwise the length cut down to whole records: a record an import is still
// writing is never part of it.
std::int64_t LengthBetweenImports(FileId database);

}  // namespace vintrel
