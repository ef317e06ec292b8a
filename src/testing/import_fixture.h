#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "database/import_journal.h"
#include "database/log_line.h"
#include "database/transfer_database.h"
#include "import/log_import.h"
#include "platform/failure.h"
#include "platform/file_layer.h"
#include "platform/platform_state.h"
#include "testing/failure_capture.h"
#include "testing/scripted_console.h"
#include "testing/temp_directory.h"

// For the import tests: a board directory bbs/board below a fresh current directory, and what the
// files should hold.

namespace vintrel {

namespace fs = std::filesystem;

struct BoardDirectory {
  TempDirectory directory;
  const fs::path board;
  const fs::path log = board / "DOWNLOAD.TXT";
  const fs::path archive = board / "DOWNLOAD.OLD";
  const fs::path claim = board / "DOWNLOAD.$$$";

  // `path` as the system names it (in the locale's character set).
  explicit BoardDirectory(fs::path path = "bbs/board") : board(std::move(path)) {
    fs::create_directories(board);
  }
  ~BoardDirectory() { FreshPlatform(); }
  std::vector<std::string> BoardFiles() const {
    std::vector<std::string> names;
    // The import's lock file stays for good: it is no file of the board's.
    for (const auto& entry : fs::directory_iterator(board))
      if (entry.path().filename() != "TALVEX.LCK")
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Runs the import and closes its files as its caller would; the FailureCode raised, or 0.
inline int RunImport(Console& console, const std::string& argument) {
  int code = FailureOf([&] {
    LogImport(console, argument);
    CloseAllFiles();
  });
  if (code != 0) CloseAllFilesQuietly();
  return code;
}

inline std::string RecordFor(const std::string& line) {
  TransferRecord record;
  SetRecordFromLogLine(record, line);
  return std::string(record.bytes.data(), kRecordSize);
}

inline std::string RecordsFor(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += RecordFor(line);
  return bytes;
}

inline std::string ArchiveFor(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

inline std::string Records(int count, char fill) {
  return std::string(static_cast<std::size_t>(count) * kRecordSize, fill);
}

// Calls `watch` with the screen after every single screen write of the session from now on, so
// that a test sees what passes too quickly for a key wait (the dots) or acts in mid-import.
inline void WatchEveryWrite(ScriptedConsole& session, std::function<void(const Screen&)> watch) {
  constexpr std::uint32_t kAlwaysDue = 1u << 30;
  session.console.printsSinceShow = kAlwaysDue;
  session.console.show = [&session, watch](const Screen& screen, ShowReason reason) {
    if (reason == ShowReason::kBeforeWait) session.waits.push_back(CaptureRows(screen));
    if (reason == ShowReason::kProgress) watch(screen);
    session.console.printsSinceShow = kAlwaysDue;
  };
}

inline FileIdentity IdentityOfPath(const fs::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {};
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// The files of a board where an import was killed: 3 records and a partial one in the database,
// an archive ending in a Ctrl-Z mark, and a log of three lines. Before() writes them as they were
// before the import; Killed() as the kill left them: the log claimed, the journal on disk, the
// first line archived over the mark and a record and a half written over the partial record.
struct InterruptedImport {
  const std::vector<std::string> lines = {"(D),A,03-15-2026,09:05,A.ZIP", "(U),B", "(D),C"};
  const std::string database = std::string(3 * kRecordSize, 'R') + std::string(14, 'p');
  const std::string archive = "old line\r\n\x1atail";
  const std::string log = ArchiveFor(lines);

  void Before(const BoardDirectory& board) const {
    WriteWholeFile(kDatabaseName, database);
    WriteWholeFile(board.archive, archive);
    WriteWholeFile(board.log, log);
  }
  void Killed(const BoardDirectory& board) const {
    WriteWholeFile(board.claim, log);
    fs::remove(board.log);
    WriteWholeFile(board.archive, "old line\r\n" + lines[0] + "\r\n");
    WriteWholeFile(kDatabaseName, database.substr(0, 3 * kRecordSize) + RecordFor(lines[0]) +
                                      RecordFor(lines[1]).substr(0, 31));
    ImportJournal journal;
    journal.claimName = (board.claim).string();
    journal.claim = IdentityOfPath(board.claim);
    journal.archiveName = board.archive.string();
    journal.archive.from = 10;
    journal.archive.length = static_cast<std::int64_t>(archive.size());
    journal.archive.tail = archive.substr(10);
    journal.database.from = 3 * kRecordSize;
    journal.database.length = static_cast<std::int64_t>(database.size());
    journal.database.tail = database.substr(3 * kRecordSize);
    journal.archive.identity = IdentityOfPath(board.archive);
    journal.database.identity = IdentityOfPath(kDatabaseName);
    WriteWholeFile(kJournalName, EncodeJournal(journal));
  }
  // Killed after the commit record, before the claimed log was deleted: the files hold the whole
  // import.
  void KilledAfterCommit(const BoardDirectory& board) const {
    Killed(board);
    WriteWholeFile(kDatabaseName, ImportedDatabase());
    WriteWholeFile(board.archive, ImportedArchive());
    FileId claimed = OpenFile(board.claim.string(), OpenMode::kRead);
    const auto length = static_cast<std::int64_t>(log.size());
    const std::uint64_t head = HeadChecksum(claimed, length);
    CloseFile(claimed);
    WriteWholeFile(kJournalName, ReadWholeFile(kJournalName) + CommitRecord(length, head));
  }
  // What one whole import of the lines, and then of `later`, gives.
  std::string ImportedDatabase(const std::vector<std::string>& later = {}) const {
    return database.substr(0, 3 * kRecordSize) + RecordsFor(lines) + RecordsFor(later);
  }
  std::string ImportedArchive(const std::vector<std::string>& later = {}) const {
    return "old line\r\n" + log + ArchiveFor(later);
  }
};

}  // namespace vintrel
