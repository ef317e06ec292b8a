#include "database/import_journal.h"
#include "database/transfer_database.h"
#include "platform/failure.h"
#include "platform/failure_record.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/file_names.h"
#include "platform/held_log.h"
#include "platform/path_resolution.h"

// What a killed import leaves: its claimed log, which the next import takes before any new log,
// and in the archive and the database whatever of its writes had reached them. Before the commit
// those writes are undone here, so that the claimed log is imported exactly once; after it, only
// the claimed log's deletion is finished.

namespace vintrel {

namespace {

// The file a mark was taken of, or kNoFile when it is gone: a file that is gone has nothing of
// the import in it any more, and nothing to put back. Each must be the name itself, a regular
// file and not a link (the board's archive not a hard link either): whoever planted a journal
// could otherwise aim it anywhere.
FileId OpenMarked(PathName name, OpenMode mode, unsigned options) {
  if (KindOfName(name) == NameKind::kMissing) return kNoFile;
  return OpenFile(name, mode, options);
}

void Restore(FileMark mark, FileId file) {
  if (file == kNoFile) return;
  mark.file = file;
  RestoreFile(mark);
  SyncFile(file);
}

bool Present(PathName name) {
  return KindOfName(name) != NameKind::kMissing;
}

// Whether a name is the claimed log the journal recorded: that very file (device and inode), not
// a link.
bool IsClaimedLog(const ImportJournal& journal, PathName name) {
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
bool IsClaimedLogRenamedBack(const ImportJournal& journal, PathName name) {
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

void RemoveSynced(PathName name) {
  RemoveFile(name);
  SyncDirectoryOf(name);
}

// The committed claim goes, unless it has grown since the commit or another process still has it
// open for writing: then the lines the import took become NUL bytes, and the rest stays for the
// import that finishes this one.
void FinishClaim(const ImportJournal& journal, const NativePath& claimName) {
  FileId claim = OpenFile(claimName, OpenMode::kReadNoLink, kBoardFile);
  const bool grown = FileLength(claim) > journal.claimLength;
  const bool held = OtherWritersOf(claim) == OtherWriters::kHolding;
  CloseFile(claim);
  if (!grown && !held) {
    RemoveSynced(claimName);
    return;
  }
  FileId blank = OpenFile(claimName, OpenMode::kReadWriteNoLink, kBoardFile);
  BlankFront(blank, journal.claimLength);
  CloseFile(blank);
}

// A committed journal: the claimed log goes, under its claimed name or given back its old one
// by hand, so that none of its lines is imported twice; but only the file the journal recorded,
// so that a new log of the board is imported as usual and a forged journal deletes nothing else.
void FinishCommitted(const ImportJournal& journal) {
  const NativePath claimName{journal.claimName, ""};
  const NativePath logName = LogNameBeside(journal.claimName);
  if (Present(claimName)) {
    if (!IsClaimedLog(journal, claimName))
      RaiseFailure(kPathFileAccessError, "the journal's claimed log is another file");
    FinishClaim(journal, claimName);
  } else if (Present(logName) && IsClaimedLogRenamedBack(journal, logName)) {
    RemoveSynced(logName);
  }
}

bool SameDirectory(const std::string& one, const std::string& other) {
  return SameFile(NativePath{one.empty() ? "." : one, ""},
                  NativePath{other.empty() ? "." : other, ""});
}

std::string DirectoryOfName(const std::string& resolved) {
  std::size_t slash = resolved.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : resolved.substr(0, slash);
}

// A journal names the board it imported from; only an import from that board may act on it, so
// that a journal of one board never cuts another board's archive.
void RequireThisBoard(const ImportJournal& journal, const std::string& directory) {
  const std::string journalBoard = DirectoryOfName(journal.claimName);
  const std::string thisBoard = DirectoryOfName(ResolvePath(directory + "\\DOWNLOAD.$$$").text);
  if (!SameDirectory(journalBoard, thisBoard))
    RaiseFailureSaying(kPathFileAccessError, "TALVEX.JNL is of an import from " + journalBoard +
                                                 ", not from this directory: run the import from " +
                                                 journalBoard);
}

}  // namespace

void RecoverInterruptedImport(const std::string& directory) {
  NameKind kind = KindOfName(kJournalName);
  if (kind == NameKind::kMissing) return;
  ImportJournal journal;
  switch (ReadJournal(journal)) {
    case JournalRead::kCutShort:
      RemoveJournal();  // cut short while it was written, before anything else was
      return;
    case JournalRead::kOtherFormat:
      RaiseFailure(kPathFileAccessError,
                   "TALVEX.JNL was written by another version of the program, which this one "
                   "cannot read: see that the files are right, then remove TALVEX.JNL");
    case JournalRead::kWhole:
      break;
  }
  RequireThisBoard(journal, directory);
  // Every check comes before the first change.
  FileId database = OpenMarked(kDatabaseName, OpenMode::kReadWrite, kDataFile);
  FileId archive =
      OpenMarked(NativePath{journal.archiveName, ""}, OpenMode::kReadWriteNoLink, kBoardFile);
  if (const char* why = JournalMismatch(journal, archive, database))
    RaiseFailure(kPathFileAccessError, why);
  // The journal goes only after the files are right on disk: a failure or another kill before
  // that finds it again next time, and doing it twice gives the same bytes.
  if (journal.committed) {
    FinishCommitted(journal);
  } else {
    Restore(journal.database, database);
    Restore(journal.archive, archive);
  }
  CloseFile(archive);
  CloseFile(database);
  RemoveJournal();
}

}  // namespace vintrel
