#include "console/file_layer.h"
#include "database/import_journal.h"
#include "database/transfer_database.h"

// What a killed import leaves: its claimed log, which the next import takes before any new log,
// and in the archive and the database whatever of its writes had reached them. Those writes are
// undone here, so that the claimed log is imported exactly once.

namespace vintrel {

namespace {

// A file that is gone has nothing of the import in it any more, and nothing to put back.
void RestoreByName(const std::string& name, FileMark mark) {
  if (!FileExists(name)) return;
  mark.file = OpenFile(name, OpenMode::kReadWrite);
  RestoreFile(mark);
  SyncFile(mark.file);
  CloseFile(mark.file);
}

}  // namespace

void RecoverInterruptedImport() {
  if (!FileExists(kJournalName)) return;
  ImportJournal journal;
  // The journal goes only after both files are back on disk: a failure or another kill before
  // that finds it again next time, and restoring twice gives the same bytes.
  if (ReadJournal(journal) && FileExists(journal.claimName)) {
    RestoreByName(kDatabaseName, journal.database);
    RestoreByName(journal.archiveName, journal.archive);
  }
  RemoveJournal();
}

}  // namespace vintrel
