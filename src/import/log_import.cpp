#include "import/log_import.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/screen_helpers.h"
#include "database/import_journal.h"
#include "database/import_locks.h"
#include "database/log_line.h"
#include "database/transfer_database.h"
#include "import/log_claim.h"
#include "import/log_echo.h"
#include "platform/failure.h"
#include "platform/failure_record.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/file_names.h"
#include "platform/held_log.h"
#include "platform/interrupt.h"
#include "platform/path_resolution.h"
#include "platform/text_reader.h"

namespace vintrel {

namespace {

constexpr const char* kPrompt = "Please enter the path to Download.TXT (C:\\PCB) -> ";

struct ImportFiles {
  NativePath archiveName;
  OutputChannel archive{ChannelKind::kArchive, 1, 0, kNoFile};
  TransferDatabase database;
  FileMark archiveMark;
  FileMark databaseMark;
  LogClaim log;
  bool journalStarted = false;
  bool journalDone = false;  // from here on the archive and the database may be written
  std::int64_t journalLength = 0;
  bool committing = false;  // the commit record is being written
  bool stands = false;      // every line is stored and the log is gone: nothing may be undone
};

std::string AskForDirectory(Console& console) {
  for (;;) {
    Banner(console);
    SetCursor(console, 8, 1);
    std::string answer = ReadLine(console, kPrompt, true);
    if (answer.size() >= 2) return answer;
  }
}

// An archive that exists in any letter case keeps its name; a new one is DOWNLOAD.OLD. The name
// is resolved once, so that the file opened is the file looked at.
NativePath ArchiveName(const std::string& directory) {
  NativePath name = ResolvePath(directory + "\\download.old");
  return FileExists(name) ? name : ResolvePath(directory + "\\DOWNLOAD.OLD");
}

// While a failure is on its way to the error trap: the archive and the database go back to what
// they held before this import and the log keeps its lines, so the next import takes every line
// exactly once. The trap reports the first failure; one more here could not be reported.
//
// When the files cannot be put back, the claimed log keeps its claimed name and the journal
// stays: the next import then puts the files back before it imports the claimed log.
void RollBack(ImportFiles& files) {
  if (files.stands) return;
  bool restored = true;
  auto attempt = [&restored](auto step) {
    try {
      step();
    } catch (...) {
      restored = false;
    }
  };
  // A commit record that may be on disk goes first: files put back under a committed journal
  // would have the next import delete the claimed log, lines and all.
  if (files.committing) {
    attempt([&] { WithdrawCommit(files.journalLength); });
    if (!restored) return;
  }
  attempt([&] { RestoreFile(files.databaseMark); });
  attempt([&] { RestoreFile(files.archiveMark); });
  if (files.journalDone) {
    attempt([&] { SyncFile(files.database.file); });
    attempt([&] { SyncFile(files.archive.file); });
    if (!restored) return;
  }
  attempt([&] { ReturnLog(files.log); });
  if (files.journalStarted) attempt([&] { RemoveJournal(); });
}

// A signal after the commit record is on disk: every line is stored, the run ends all the same
// with 128 + the signal, and the diagnostic says that the import was complete.
[[noreturn]] void EndAfterCompleteImport(const Failure& signal) {
  RaiseFailureSaying(signal.code, "a signal ended the program after the import was complete");
}

// Written once the log is claimed and before the first line is stored.
void StartJournal(ImportFiles& files) {
  ImportJournal journal;
  journal.claimName = ResolvePath(files.log.claimName).text;
  journal.claim = IdentityOf(files.log.file);
  journal.archiveName = files.archiveName.text;
  journal.archive = files.archiveMark;
  journal.database = files.databaseMark;
  FileId file = CreateJournal();
  files.journalStarted = true;
  files.journalLength = static_cast<std::int64_t>(EncodeJournal(journal).size());
  WriteJournal(file, journal);
  files.journalDone = true;
}

// Every line is on disk: the commit record makes the import stand, whatever happens to the log
// afterwards. Deleting the claimed log after it cannot double anything: a crash before the delete
// is on disk leaves the committed journal, and the next import finishes the delete, also of the
// log given back its old name by hand (the journal holds its identity and, here, its length and
// the checksum of its start).
void DeleteLog(ImportFiles& files) {
  FileId log = files.log.file;
  std::int64_t claimLength = FileLength(log);
  std::uint64_t claimHead = HeadChecksum(log, claimLength);
  files.log.file = kNoFile;
  CloseFile(log);
  files.committing = true;
  CommitJournal(claimLength, claimHead);
  files.stands = true;
  RemoveFile(files.log.claimName);
  files.log.held = false;
  SyncDirectoryOf(files.log.claimName);
  RemoveJournal();
}

// Another process still has the claimed log open for writing, and may add lines at any time:
// the log is not deleted, but the lines taken become NUL bytes, which the next import skips, and
// it keeps its claimed name, so the next import takes it first. It is opened for writing before
// the commit: a claimed log that cannot be is a failure that undoes the import.
void KeepHeldLog(ImportFiles& files) {
  FileId log = files.log.file;
  const std::int64_t taken = TextConsumed(files.log.reader);
  const std::uint64_t head = HeadChecksum(log, taken);
  FileId blank = OpenFile(files.log.claimName, OpenMode::kReadWriteNoLink, kBoardFile);
  if (IdentityOf(blank) != IdentityOf(log))
    RaiseFailure(kPathFileAccessError, "the claimed log was replaced while it was imported");
  files.log.file = kNoFile;
  CloseFile(log);
  files.committing = true;
  CommitJournal(taken, head);
  files.stands = true;
  BlankFront(blank, taken);
  CloseFile(blank);
  files.log.held = false;
  RemoveJournal();
}

// The archive takes the log's lines, each ended by CR LF, as nearly every line already stands in
// the log: a run of such lines goes to the archive straight from the reader's buffer, without a
// copy, and only a line that stands otherwise (a lone CR, an end mark, NUL bytes, the file's end,
// a line across two reads) is copied on its own, and so is a short run.
struct ArchiveRun {
  FileId archive = kNoFile;
  const TextReader* reader = nullptr;
  std::size_t from = 0;  // the run's bytes in the reader's buffer
  std::size_t to = 0;
};

// A shorter run is copied after the buffered bytes instead: a log where many lines stand
// otherwise still costs a write per large piece, not one per line.
constexpr std::size_t kShortestRunWrittenThrough = 64 * 1024;

void WriteRun(ArchiveRun& run) {
  const std::string_view bytes =
      std::string_view(run.reader->buffer).substr(run.from, run.to - run.from);
  if (bytes.size() >= kShortestRunWrittenThrough) {
    WriteThrough(run.archive, bytes);
  } else if (!bytes.empty()) {
    std::memcpy(WriteRoom(run.archive, bytes.size()), bytes.data(), bytes.size());
    KeepWritten(run.archive, bytes.size());
  }
  run.from = run.to = 0;
}

// After `line` was read: it joins the run when its bytes and its CR LF lie in the buffer right
// behind the run's; otherwise the run is written and the line copied after it.
void ArchiveLine(ArchiveRun& run, OutputChannel& archive, Console& console, std::string_view line) {
  const TextReader& reader = *run.reader;
  const char* bytes = reader.buffer.data();
  // Compared as addresses: a line copied to the scratch string lies in another object.
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(line.data());
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(bytes);
  const std::size_t start = at >= base ? static_cast<std::size_t>(at - base) : reader.buffer.size();
  if (start + line.size() < reader.buffer.size() && reader.position == start + line.size() + 2 &&
      bytes[start + line.size() + 1] == '\n') {
    if (start != run.to) {
      WriteRun(run);
      run.from = start;
    }
    run.to = reader.position;
    return;
  }
  WriteRun(run);
  PrintWholeLine(console, archive, line);
}

// The order of effects is: a line goes to the archive, then its record to the database, and both
// before the next line is read. Both files collect these writes in large pieces (the archive's
// lines mostly in the reader's buffer), which reach the disk when full and are synced (archive
// first) before the log is deleted. The buffering cannot show in the end: a failure at any point
// cuts both files back to what they were before this import and keeps the log, so an import is
// stored completely or not at all. A kill cannot cut anything back; the journal lets the next
// import do it.
void ImportLines(Console& console, ImportFiles& files, const std::string& directory) {
  SetCursor(console, 8, 1);
  PrintItem(console, "Working...", NewLine);
  SetScrollWindow(console, 9, 20);
  ClearWindow(console);
  std::int64_t next = NextFreeRecordByBlocks(
      files.database, [&](std::uint64_t count) { PrintDots(console, count); });
  SetScrollWindow(console, 9, 20);
  ClearWindow(console);

  ClaimLog(files.log, directory);
  SyncDirectoryOf(files.log.claimName);
  StartJournal(files);
  TextReader& reader = files.log.reader;
  // An empty log is input past the end of the file: named as the log, not as the claimed file,
  // which has its old name back by the time the diagnostic is read.
  if (TextAtEnd(reader)) RaiseReadPastEnd(files.log.logName.given, files.log.logName.text);
  ArchiveRun run{files.archive.file, &reader};
  reader.beforeRefill = [&run] { WriteRun(run); };
  // The run lives in this call only: a failure must not leave the reader pointing at it.
  struct ForgetRun {
    TextReader& reader;
    ~ForgetRun() { reader.beforeRefill = nullptr; }
  } forgetRun{reader};
  LogEcho echo;
  std::string scratch;
  TransferRecord record;
  do {
    do {
      const std::string_view line = ReadTextLineView(reader, scratch);
      ArchiveLine(run, files.archive, console, line);
      EchoLine(console, echo, line);
      SetRecordFromLogLine(record, line);
      WriteRecord(files.database, next, record);
      ++next;
    } while (!TextAtEnd(reader));
    FlushEcho(console, echo);
    WriteRun(run);
    SyncFile(files.archive.file);
    SyncFile(files.database.file);
    // A writer that still held the log open may have added lines meanwhile: they are read too.
  } while (MoreToRead(files.log));
  if (files.log.writers == OtherWriters::kHolding) {
    KeepHeldLog(files);
  } else {
    DeleteLog(files);
  }
}

}  // namespace

// The archive and the database stay open; the caller closes every data file afterwards.
void LogImport(Console& console, const std::string& argument) {
  bool interactive = argument.empty();
  std::string directory = interactive ? AskForDirectory(console) : argument;
  if (std::find(console.logDirectories.begin(), console.logDirectories.end(), directory) ==
      console.logDirectories.end())
    console.logDirectories.push_back(directory);
  Banner(console);
  // One import at a time per database: a second one changes nothing and ends with 55. A
  // journal is only looked at under the lock, so a running import's journal is never rolled back.
  // The lock is held through the commit and let go right after it; after a failure it goes when
  // the error trap closes every file, after the roll-back.
  // And one import at a time per board, whichever database it goes to: the board's lock comes
  // second and is not waited for either, so two imports never wait for each other.
  ImportLocks locks = LockForImport(directory);
  RecoverInterruptedImport(directory);
  CheckLogNames(directory);
  ImportFiles files;
  files.archiveName = ArchiveName(directory);
  AttachChannel(files.archive, OpenFile(files.archiveName, OpenMode::kAppendText, kBoardFile));
  // Both files take the whole log: they are written a megabyte at a time.
  WriteInLargePieces(files.archive.file);
  try {
    files.archiveMark = MarkFile(files.archive.file, WritePosition(files.archive.file));
    OpenDatabase(files.database);
    WriteInLargePieces(files.database.file);
    std::int64_t length = FileLength(files.database.file);
    files.databaseMark = MarkFile(files.database.file, length - length % kRecordSize);
    ImportLines(console, files, directory);
  } catch (const Failure& failure) {
    RollBack(files);
    if (files.stands && failure.code > kSignalBase) EndAfterCompleteImport(failure);
    throw;
  } catch (...) {
    RollBack(files);
    throw;
  }
  // Nothing is written after the commit: another import may start while the closing screen waits.
  UnlockImport(locks);
  // A signal that came during the last steps ends the run here, not at some later wait.
  try {
    CheckInterrupt();
  } catch (const Failure& failure) {
    EndAfterCompleteImport(failure);
  }
  if (interactive) WaitForKey(console);
}

}  // namespace vintrel
