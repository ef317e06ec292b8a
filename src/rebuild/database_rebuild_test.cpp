#include "rebuild/database_rebuild.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/power_loss.h"
#include "rebuild/rebuild_program.h"
#include "stats/archive_audit.h"
#include "testing/fault_points.h"
#include "testing/import_fixture.h"
#include "testing/transfer_lines.h"

namespace vintrel {
namespace {

int Rebuild(std::vector<std::string> arguments) {
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return RunRebuildProgram(views);
}

struct RebuildTest : ::testing::Test {
  BoardDirectory board;  // bbs/board, below the current directory
  const std::string archive = board.archive.string();

  // The board's log imported in runs, one after another, from an empty database: what a log may
  // hold besides plain lines included (end marks, NUL bytes, a lone LF, a line of no kind, an
  // empty line, a last line without its end).
  std::string ImportInRuns() {
    const std::string logs[] = {
        ArchiveFor(TransferLines(1, 5)) + "(U),ODD\x1a\r\n" + std::string("(D),N\0L\r\n", 9),
        "\r\n(D),LONE\nLF,03-15-2026,10:00,X.ZIP\r\n\x1a\x1a",
        ArchiveFor(TransferLines(6, 400)) + "no kind and no end",
    };
    for (const std::string& log : logs) {
      WriteWholeFile(board.log, log);
      ScriptedConsole session;
      EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
    }
    FreshPlatform();
    return ReadWholeFile(kDatabaseName);
  }
};

// The database lost, the rebuild from the archive makes it again byte for byte, here or in
// another directory, and the audit of the archive against it finds nothing.
TEST_F(RebuildTest, RemakesTheImportedDatabaseByteForByte) {
  const std::string imported = ImportInRuns();
  ASSERT_EQ(imported.size(), 405 * kRecordSize);
  fs::rename(kDatabaseName, "TALVEX.DAT.lost");
  ASSERT_EQ(Rebuild({archive}), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), imported);
  EXPECT_FALSE(fs::exists(kRebuildName));
  EXPECT_TRUE(AuditIsClean(AuditArchives({archive}, kDatabaseName)));

  fs::create_directory("elsewhere");
  ASSERT_EQ(Rebuild({"--into", "elsewhere", archive}), 0);
  EXPECT_EQ(ReadWholeFile("elsewhere/TALVEX.DAT"), imported);
  EXPECT_TRUE(AuditIsClean(AuditArchives({archive}, "elsewhere/TALVEX.DAT")));
}

// Two boards' archives one after the other: not the order the imports took turns in, but each
// line once and each archive in its order, which is what the audit asks.
TEST_F(RebuildTest, TwoBoardsAuditClean) {
  fs::create_directories("bbs/other");
  WriteWholeFile("bbs/other/DOWNLOAD.OLD", ArchiveFor(TransferLines(1, 50, 'B')));
  WriteWholeFile(archive, ArchiveFor(TransferLines(1, 70)));
  ASSERT_EQ(Rebuild({archive, "bbs/other/DOWNLOAD.OLD"}), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName).size(), 120 * kRecordSize);
  EXPECT_TRUE(AuditIsClean(AuditArchives({"bbs/other/DOWNLOAD.OLD", archive}, kDatabaseName)));
}

// Nothing is written over a database or beside a lost one's journal, nor while an import holds
// the database's directory or the board's; a missing archive leaves no database either.
TEST_F(RebuildTest, RefusesWhatWouldDamageOrDouble) {
  WriteWholeFile(archive, ArchiveFor(TransferLines(1, 3)));
  struct Case {
    const char* name;
    const char* there;  // a file in the current directory
    const char* lock;   // a directory an import holds
    std::string archive;
    int status;
  } cases[] = {
      {"database", "TALVEX.DAT", nullptr, archive, kPathFileAccessError},
      {"database in another case", "talvex.dat", nullptr, archive, kPathFileAccessError},
      {"journal", "TALVEX.JNL", nullptr, archive, kPathFileAccessError},
      {"import here", nullptr, ".", archive, kFileAlreadyOpen},
      {"import of the board", nullptr, "bbs/board", archive, kFileAlreadyOpen},
      {"no archive", nullptr, nullptr, "bbs/board/NONE.OLD", kFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.there) WriteWholeFile(c.there, "kept");
    // Held as another process's import would hold it: outside the program's file table, which
    // the program's failure closes.
    const int lock =
        c.lock ? open((std::string(c.lock) + "/TALVEX.LCK").c_str(), O_RDWR | O_CREAT, 0600) : -1;
    if (c.lock) {
      struct flock import {};
      import.l_type = F_WRLCK;
      import.l_whence = SEEK_SET;
      import.l_len = 1;
      ASSERT_EQ(fcntl(lock, F_OFD_SETLK, &import), 0);
    }
    EXPECT_EQ(Rebuild({c.archive}), c.status);
    if (c.lock) close(lock);
    if (c.there) {
      EXPECT_EQ(ReadWholeFile(c.there), "kept");
      fs::remove(c.there);
    }
    EXPECT_FALSE(fs::exists(kDatabaseName));
    EXPECT_FALSE(fs::exists(kRebuildName));
  }
  EXPECT_EQ(Rebuild({}), 2);
  EXPECT_EQ(Rebuild({"--into"}), 2);
  EXPECT_EQ(Rebuild({"--bogus", archive}), 2);
  // A rebuild killed before its rename left its file: the next one starts afresh.
  WriteWholeFile(kRebuildName, "cut off");
  EXPECT_EQ(Rebuild({archive}), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(TransferLines(1, 3)));
}

// A failure at any file operation, or a cut there and then the power lost, leaves no database or
// the whole one; and the rebuild after it makes the whole one.
TEST_F(RebuildTest, ACutAtAnyFileOperationLeavesNothingOrTheWhole) {
  // Past one large piece of writing, so the database is written in several.
  const std::vector<std::string> lines = TransferLines(1, 20000);
  WriteWholeFile(archive, ArchiveFor(lines));
  const std::string whole = RecordsFor(lines);
  InjectFileFault(0, 0);
  ASSERT_EQ(Rebuild({archive}), 0);
  const long long operations = FileOperationCount();
  ASSERT_EQ(ReadWholeFile(kDatabaseName), whole);
  auto fresh = [] {
    FreshPlatform();
    fs::remove(kDatabaseName);
    fs::remove(kRebuildName);
  };
  constexpr PowerLossTail kTails[] = {PowerLossTail::kDropped, PowerLossTail::kKeptInPart,
                                      PowerLossTail::kNulBytes};
  for (long long nth : FaultPoints(1, operations)) {
    SCOPED_TRACE("operation " + std::to_string(nth));
    fresh();
    InjectFileFault(nth, EIO);
    EXPECT_NE(Rebuild({archive}), 0);
    InjectFileFault(0, 0);
    if (fs::exists(kDatabaseName)) {
      EXPECT_EQ(ReadWholeFile(kDatabaseName), whole);
    }
    for (PowerLossTail tail : kTails) {
      fresh();
      StartPowerLossRecord();
      InjectCrash(nth);
      EXPECT_NE(Rebuild({archive}), 0);
      InjectFileFault(0, 0);
      LoseUnsyncedState(tail);
      StopPowerLossRecord();
      if (fs::exists(kDatabaseName)) {
        EXPECT_EQ(ReadWholeFile(kDatabaseName), whole);
      }
      fs::remove(kDatabaseName);
      EXPECT_EQ(Rebuild({archive}), 0);
      EXPECT_EQ(ReadWholeFile(kDatabaseName), whole);
    }
  }
}

}  // namespace
}  // namespace vintrel
