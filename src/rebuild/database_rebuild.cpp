#include "rebuild/database_rebuild.h"

#include <cstring>

#include "database/archive_records.h"
#include "database/import_journal.h"
#include "database/import_locks.h"
#include "database/transfer_database.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/file_names.h"
#include "platform/lock_file.h"
#include "platform/path_resolution.h"

namespace vintrel {

const char* const kDatabaseThere = "a database is there already";
const char* const kJournalThere =
    "an import's journal is there, which belongs to the lost database";

namespace {

// Lines between two calls of the progress.
constexpr std::uint64_t kProgressLines = 1 << 16;

// The import's locks, so that no import runs meanwhile: the database's directory (with the
// byte a report waits on, as an import that writes), then each board's (the directory of an
// archive), each once.
std::vector<FileId> TakeImportLocks(const RebuildRun& run) {
  const NativePath into = ResolvePath(run.into);
  std::vector<FileId> locks{TakeLockFile(into, kLockFileName,
                                         "another import is running in this directory",
                                         LockRole::kImportWriting)};
  std::vector<NativePath> locked{into};
  for (const std::string& archive : run.archives) {
    const NativePath resolved = ResolvePath(archive);
    const NativePath board{std::string(SplitPath(resolved.text).directory), archive};
    bool held = false;
    for (const NativePath& directory : locked) held = held || SameFile(board, directory);
    if (held) continue;
    locks.push_back(TakeLockFile(NativePath{board.text, ""}, kLockFileName,
                                 "another import is taking this board's log", LockRole::kImport));
    locked.push_back(board);
  }
  return locks;
}

void RefuseWhatIsThere(const RebuildRun& run) {
  const std::string database = InDirectory(run.into, kDatabaseName);
  if (KindOfName(database) != NameKind::kMissing)
    RaiseFailureOn(kPathFileAccessError, database, kDatabaseThere);
  const std::string journal = InDirectory(run.into, kJournalName);
  if (KindOfName(journal) != NameKind::kMissing)
    RaiseFailureOn(kPathFileAccessError, journal, kJournalThere);
}

std::uint64_t WriteRecords(const RebuildRun& run, FileId file) {
  std::uint64_t records = 0;
  for (const std::string& path : run.archives) {
    ArchiveRecords archive;
    OpenArchiveRecords(archive, path);
    TransferRecord record;
    while (NextArchiveRecord(archive, record)) {
      std::memcpy(WriteRoom(file, kRecordSize), record.bytes.data(), kRecordSize);
      KeepWritten(file, kRecordSize);
      if (++records % kProgressLines == 0 && run.progress) run.progress(records);
    }
    CloseArchiveRecords(archive);
  }
  if (run.progress) run.progress(records);
  return records;
}

}  // namespace

std::string InDirectory(const std::string& directory, const char* name) {
  if (directory.empty() || directory == ".") return name;
  const char last = directory.back();
  return last == '/' || last == '\\' ? directory + name : directory + "/" + name;
}

std::uint64_t RebuildDatabase(const RebuildRun& run) {
  const std::vector<FileId> locks = TakeImportLocks(run);
  RefuseWhatIsThere(run);
  const std::string database = InDirectory(run.into, kDatabaseName);
  const std::string temporary = InDirectory(run.into, kRebuildName);
  // Under the locks only a rebuild writes it: one left over was cut off.
  if (KindOfName(temporary) != NameKind::kMissing) {
    RequireDataFileName(temporary);
    RemoveFile(temporary);
  }
  FileId file = OpenFile(temporary, OpenMode::kCreateNewReadable, kDataFile);
  WriteInLargePieces(file);
  bool renamed = false;
  std::uint64_t records = 0;
  try {
    records = WriteRecords(run, file);
    SyncFile(file);
    CloseFile(file);
    file = kNoFile;
    RenameFileNoReplace(temporary, database);
    renamed = true;
    SyncDirectoryOf(database);
    // The boards' locks go once the database is on the disk; a failure up to here, this one too,
    // leaves no database, while the lock of its directory still keeps every import out.
    for (std::size_t i = 1; i < locks.size(); ++i) CloseFile(locks[i]);
  } catch (...) {
    // A failed rebuild leaves no database. The first failure is the one reported: one more
    // while cleaning up could not be, and the next rebuild removes a file left here.
    try {
      CloseFile(file);
    } catch (...) {
    }
    try {
      RemoveFile(renamed ? database : temporary);
      SyncDirectoryOf(database);
    } catch (...) {
    }
    throw;
  }
  // The last step: the database is whole and on the disk, whatever this close says.
  CloseFile(locks[0]);
  return records;
}

}  // namespace vintrel
