#include "database/import_journal.h"
#include "database/transfer_database.h"
#include "platform/failure.h"
#include "platform/file_layer.h"

// What a killed import leaves: its claimed log, which the next import takes before any new log,
// and in the archive and the database whatever of its writes had reached them. Before the commit
// those writes are undone here, so that the claimed log is imported exactly once; after it, only
// the claimed log's deletion is finished.

namespace vintrel {

namespace {

// The file a mark was taken of, or kNoFile when it is gone: a file that is gone has nothing of
// the import in it any more, and nothing to put back. The archive must be the name itself, not a
// link: whoever planted a journal could otherwise aim it anywhere.
FileId OpenMarked(const std::string& name, OpenMode mode) {
  NameKind kind = KindOfName(name);
  if (kind == NameKind::kLink && mode == OpenMode::kReadWriteNoLink)
    RaiseFailure(kPathFileAccessError, "the journal's archive is a symbolic link");
  if (kind == NameKind::kMissing || !FileExists(name)) return kNoFile;
  return OpenFile(name, mode);
}

void Restore(FileMark mark, FileId file) {
  if (file == kNoFile) return;
  mark.file = file;
  RestoreFile(mark);
  SyncFile(file);
}

bool Present(const std::string& name) {
  return KindOfName(name) != NameKind::kMissing;
}

// Whether a name is the claimed log the journal recorded: that very file (device and inode), not
// a link.
bool IsClaimedLog(const ImportJournal& journal, const std::string& name) {
  if (KindOfName(name) == NameKind::kLink) return false;
  FileId file = OpenFile(name, OpenMode::kReadNoLink);
  bool same = IdentityOf(file) == journal.claim;
  CloseFile(file);
  return same;
}

// A DOWNLOAD.TXT that is the claimed log given back its name has its inode, its start and its
// length at the commit. A new log may get the freed inode, but starts with other lines: it is
// imported as usual. The claimed log grown by the board since can neither be deleted (its new
// lines would be lost) nor imported (its old ones would double).
bool IsClaimedLogRenamedBack(const ImportJournal& journal, const std::string& name) {
  if (!IsClaimedLog(journal, name)) return false;
  FileId file = OpenFile(name, OpenMode::kReadNoLink);
  bool sameStart = HeadChecksum(file, journal.claimLength) == journal.claimHead;
  std::int64_t length = FileLength(file);
  CloseFile(file);
  if (!sameStart) return false;
  if (length != journal.claimLength)
    RaiseFailure(
        kPathFileAccessError,
        "the DOWNLOAD.TXT is the journal's claimed log, its length changed since the commit");
  return true;
}

void RemoveSynced(const std::string& name) {
  RemoveFile(name);
  SyncDirectoryOf(name);
}

// A committed journal: the claimed log goes, under its claimed name or given back its old one
// by hand, so that none of its lines is imported twice; but only the file the journal recorded,
// so that a new log of the board is imported as usual and a forged journal deletes nothing else.
void FinishCommitted(const ImportJournal& journal) {
  const std::string logName = LogNameBeside(journal.claimName);
  if (journal.format < 3) {
    // A journal of the program before does not say which file its claimed log is: one that
    // could be it is neither deleted nor imported again.
    if (Present(journal.claimName) || Present(logName))
      RaiseFailure(kPathFileAccessError,
                   "the journal (an older format) does not tell which file its claimed log is");
    return;
  }
  if (Present(journal.claimName)) {
    if (!IsClaimedLog(journal, journal.claimName))
      RaiseFailure(kPathFileAccessError, "the journal's claimed log is another file");
    RemoveSynced(journal.claimName);
  } else if (Present(logName) && IsClaimedLogRenamedBack(journal, logName)) {
    RemoveSynced(logName);
  }
}

// A journal of format 1 has no commit record: its import committed by deleting the claimed log.
// So the files go back when the claimed log is still there, and the journal is dropped when it
// is gone; but a DOWNLOAD.TXT beside it may be that log given back its name by hand (undo, or it
// doubles) or a new log (keep, or lines are lost), and the old format cannot tell which.
bool ClaimedLogOfFormat1IsThere(const ImportJournal& journal) {
  NameKind kind = KindOfName(journal.claimName);
  if (kind == NameKind::kLink)
    RaiseFailure(kPathFileAccessError, "the journal's claimed log is a symbolic link");
  if (kind == NameKind::kOther) return true;
  if (Present(LogNameBeside(journal.claimName)))
    RaiseFailure(kPathFileAccessError,
                 "an old journal's claimed log is gone: is the DOWNLOAD.TXT beside it that log?");
  return false;
}

}  // namespace

void RecoverInterruptedImport() {
  NameKind kind = KindOfName(kJournalName);
  if (kind == NameKind::kMissing) return;
  if (kind == NameKind::kLink) RaiseFailure(kPathFileAccessError, "TALVEX.JNL is a symbolic link");
  ImportJournal journal;
  if (!ReadJournal(journal)) {
    RemoveJournal();  // cut short while it was written, before anything else was
    return;
  }
  // Every check comes before the first change.
  FileId database = OpenMarked(kDatabaseName, OpenMode::kReadWrite);
  FileId archive = OpenMarked(journal.archiveName, OpenMode::kReadWriteNoLink);
  if (const char* why = JournalMismatch(journal, archive, database))
    RaiseFailure(kPathFileAccessError, why);
  // The journal goes only after the files are right on disk: a failure or another kill before
  // that finds it again next time, and doing it twice gives the same bytes.
  if (journal.committed) {
    FinishCommitted(journal);
  } else if (journal.format > 1 || ClaimedLogOfFormat1IsThere(journal)) {
    Restore(journal.database, database);
    Restore(journal.archive, archive);
  }
  CloseFile(archive);
  CloseFile(database);
  RemoveJournal();
}

}  // namespace vintrel
