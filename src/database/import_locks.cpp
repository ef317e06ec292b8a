/*
 * Takes an import's two locks in a fixed order, database directory before board, and lets them go
 * in reverse. The length reading relies on the same lock file, and falls back on watching the
 * journal when it cannot use it.
 */
#include "database/import_locks.h"

#include "database/import_journal.h"
#include "database/transfer_record.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/lock_file.h"
#include "platform/path_resolution.h"

namespace vintrel {

ImportLocks LockForImport(const std::string& boardDirectory) {
  ImportLocks locks;
  locks.database =
      TakeLockFile(NativePath{}, kLockFileName, "another import is running in this directory",
                   LockRole::kImportWriting);
  // A failure names the directory as it was found (the name typed once, not twice).
  const NativePath board{ResolvePath(boardDirectory).text, ""};
  // One lock file already covers both uses here, so `board` stays kNoFile.
  if (SameFile(board, ".")) return locks;
  try {
    locks.board = TakeLockFile(board, kLockFileName, "another import is taking this board's log",
                               LockRole::kImport);
  } catch (...) {
    // The caller never receives `locks` when this throws, so the first lock must be let go here.
    CloseFile(locks.database);
    locks.database = kNoFile;
    throw;
  }
  return locks;
}

void UnlockImport(ImportLocks& locks) {
  const FileId board = locks.board;
  const FileId database = locks.database;
  // Cleared before closing, so a close that raises leaves the caller no stale ids.
  locks = ImportLocks{};
  CloseFile(board);
  CloseFile(database);
}

std::int64_t LengthBetweenImports(FileId database) {
  std::int64_t length = 0;
  if (WhileNoImportWrites(kLockFileName, database, [&] { length = FileLength(database); }))
    return length;
  // An import writes the database only while its journal exists.
  const bool quietBefore = KindOfName(kJournalName) == NameKind::kMissing;
  length = FileLength(database);
  const bool quietAfter = KindOfName(kJournalName) == NameKind::kMissing;
  // A journal seen on either side, or a changed length, means an import may be writing.
  if (quietBefore && quietAfter && FileLength(database) == length) return length;
  // Three whole records and 10 bytes of a fourth give 3 * kRecordSize.
  return length - length % static_cast<std::int64_t>(kRecordSize);
}

}  // namespace vintrel
