#pragma once

#include <string>
#include <string_view>

#include "database/file_mark.h"

// TALVEX.JNL beside the database: what an import needs to be undone after the program was killed
// in the middle of it. It is on disk before the import's first write to the archive or the
// database, and names the claimed log, whose deletion commits the import. So the next import
// finds one of three things: no journal (nothing to do); a journal whose claimed log still
// exists (the import never committed: both files go back to the journaled state and the claimed
// log is imported again); a journal whose claimed log is gone (it had committed: the journal is
// simply dropped). A journal cut short by the kill was written before anything else: dropped too.

namespace vintrel {

inline constexpr const char* kJournalName = "TALVEX.JNL";

struct ImportJournal {
  std::string claimName;    // the claimed log, as resolved
  std::string archiveName;  // the archive, as resolved
  FileMark archive;         // the file ids are not stored
  FileMark database;
};

std::string EncodeJournal(const ImportJournal& journal);
// False for anything that is not a whole journal, such as one cut short while it was written.
bool DecodeJournal(std::string_view bytes, ImportJournal& journal);

// Writes the journal and syncs it and its directory.
void WriteJournal(const ImportJournal& journal);
// Reads TALVEX.JNL; false when it is not a whole journal.
bool ReadJournal(ImportJournal& journal);
void RemoveJournal();

// At the start of an import, before it opens anything: puts right what a killed import left.
void RecoverInterruptedImport();

}  // namespace vintrel
