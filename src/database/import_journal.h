#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_layer.h"

// TALVEX.JNL beside the database: what an import needs to be undone after the program was killed
// or the power failed in the middle of it. It is on disk before the import's first write to the
// archive or the database, and it gets a commit record (on disk) before the claimed log is
// deleted. So the next import finds one of three things: no journal (nothing to do); a journal
// without the commit record (both files go back to the journaled state, wherever the claimed log
// went: it still holds every line, or the operator gave it back its name); a committed journal
// (the claimed log is deleted, under its claimed name or given back its old one, and the journal
// dropped). Marks cut short were being written before anything else (the first write to the
// archive or the database follows their sync): such a journal is dropped. A commit record that is
// missing, cut short or unreadable is no commit: the files go back.
//
// A journal may have been planted, and the import may run as the superuser, so nothing in it is
// taken on trust: see CheckJournal.
//
// Written and read, and file marks taken and put back, in import_journal.cpp;
// RecoverInterruptedImport is in import_recovery.cpp.

namespace vintrel {

// What an open file held before an import began to write into it, so that a failed import can
// put the file back byte for byte: its length, and the bytes from the point where writing starts
// to the end (a Ctrl-Z mark that the archive's first line overwrites, a partial last record of
// the database that the first new record overwrites).
struct FileMark {
  FileId file = kNoFile;
  std::int64_t from = 0;
  std::int64_t length = 0;
  std::string tail;       // the bytes from `from` to `length`
  FileIdentity identity;  // which file it is, so that a journal can only put back the same one
};

FileMark MarkFile(FileId file, std::int64_t from);
// Forgets what is still buffered, writes the tail back and cuts the file to its old length.
void RestoreFile(const FileMark& mark);

inline constexpr const char* kJournalName = "TALVEX.JNL";
// The one format this program reads and writes.
inline constexpr int kJournalFormat = 3;

struct ImportJournal {
  std::string claimName;    // the claimed log, as resolved
  FileIdentity claim;       // which file the claimed log is
  std::string archiveName;  // the archive, as resolved
  FileMark archive;         // the file ids are not stored
  FileMark database;
  bool committed = false;
  // The claimed log's length at the commit and a checksum of its first bytes, so that a new log
  // that happens to get its freed inode is not taken for it.
  std::int64_t claimLength = 0;
  std::uint64_t claimHead = 0;
};

// The checksum of a file's first bytes, up to `length` of them, as the commit records it.
std::uint64_t HeadChecksum(FileId file, std::int64_t length);

// In the journal's own format.
std::string EncodeJournal(const ImportJournal& journal);
// The commit record, as it follows an encoded journal.
std::string CommitRecord(std::int64_t claimLength, std::uint64_t claimHead);
// kWhole: the marks are whole (and `journal` holds them; `committed` tells whether a whole commit
// record follows). kCutShort: the marks are not whole. kOtherFormat: a whole first line that
// names a format this program does not read.
enum class JournalRead { kWhole, kCutShort, kOtherFormat };
JournalRead DecodeJournal(std::string_view bytes, ImportJournal& journal);

// Creates TALVEX.JNL, never over an existing file or through a link (58).
FileId CreateJournal();
// Writes the journal into the file CreateJournal gave, syncs it and its directory, closes it.
void WriteJournal(FileId file, const ImportJournal& journal);
// Adds the commit record and syncs it.
void CommitJournal(std::int64_t claimLength, std::uint64_t claimHead);
// Takes back a commit record that may not have reached the disk whole, for an import that is
// rolled back after a failed commit: `length` is the journal's own.
void WithdrawCommit(std::int64_t length);
// Reads TALVEX.JNL: a data file, owned by this user or root and written by nobody else (75).
JournalRead ReadJournal(ImportJournal& journal);
// Removes TALVEX.JNL and syncs its directory, so that the removal survives a power cut.
void RemoveJournal();

// Whether a path's last name is DOWNLOAD.$$$, in any letter case.
bool IsClaimName(std::string_view path);
// The DOWNLOAD.TXT (any letter case) in the claimed log's directory.
NativePath LogNameBeside(const std::string& claimName);

// Why a journal cannot be what an import of this database wrote, or nullptr when it can. The
// files are the archive and the database as they are now (kNoFile: not there).
const char* JournalMismatch(const ImportJournal& journal, FileId archive, FileId database);

// At the start of an import from `directory`, under both import locks, before it opens anything:
// puts right what a killed import left. A journal that fails a check, or names another directory
// than `directory` for the claimed log, changes nothing: 75, with the reason.
void RecoverInterruptedImport(const std::string& directory);

}  // namespace vintrel
