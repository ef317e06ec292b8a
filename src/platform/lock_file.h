#pragma once

#include <functional>
#include <string_view>

#include "platform/file_layer.h"
#include "platform/path_resolution.h"

// The locks the imports and the reports wait for, which no other account can take. Any account
// that may open a file can flock it (reading is enough), and a directory can be opened by
// whoever may list it; so the locks live in a lock file that only its owner opens: created 0600
// on first use and never removed, so that it is never replaced under a holder. A lock file that
// is a link, no regular file, has another name, belongs to another account or may be opened by
// others is refused: 75, naming it.
//
// It carries two locks, each on a byte of its own (open file description locks, which the kernel
// drops when the holder's descriptor closes, so a killed program never leaves one behind):
// byte 0 is the import's, which a second import finds taken and does not wait for; byte 1 is
// held while an import may write the database, and a report takes it shared for the moment it
// takes the database's length, so that it never reads to an end an import is still writing.

namespace vintrel {

enum class LockRole {
  kImport,         // byte 0 only (the board's lock)
  kImportWriting,  // byte 0, then byte 1, which a reader holds for a moment only: waited for
};

// Opens (and creates) the lock file `name` in `directory` (empty: the current one) and takes its
// locks for `role`, held until the returned file is closed. While another import holds byte 0:
// "file already open" (55) with `busy` as the reason, and nothing is changed. A directory that
// does not exist is named as such (76).
FileId TakeLockFile(const NativePath& directory, std::string_view name, const char* busy,
                    LockRole role);

// For a reader: waits while an import holds byte 1 of the lock file at `path` (a signal ends the
// wait), then calls `look` with byte 1 held shared, and lets go. Returns false, without calling
// `look`, when this account cannot use that lock file: there is none, it may not open it, or it
// is not one the owner of `data` (or this account) made for itself as above.
bool WhileNoImportWrites(PathName path, FileId data, const std::function<void()>& look);

}  // namespace vintrel
