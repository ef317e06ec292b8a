#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "database/import_journal.h"
#include "platform/file_faults.h"
#include "shell/program.h"
#include "testing/disk_errors.h"
#include "testing/fault_points.h"
#include "testing/import_fixture.h"
#include "testing/unprivileged.h"

// Every failure of an import leaves the archive and the database exactly as they were before it
// and the log in place, unless the log is already gone.

namespace vintrel {
namespace {

const std::string kDatabase = std::string(3 * kRecordSize, 'R') + std::string(14, 'p');
const std::string kArchive = "old line\r\n\x1atail";
const std::string kLog = "(D),A,03-15-2026,09:05,A.ZIP\r\n(U),B\r\n(D),C\r\n";

struct ImportFailureTest : ::testing::Test {
  BoardDirectory board;
  ScriptedConsole session;

  void WriteFixture() {
    WriteWholeFile(kDatabaseName, kDatabase);
    WriteWholeFile(board.archive, kArchive);
    WriteWholeFile(board.log, kLog);
  }
  void ExpectUntouched(const std::string& context) {
    EXPECT_EQ(ReadWholeFile(kDatabaseName), kDatabase) << context;
    EXPECT_EQ(ReadWholeFile(board.archive), kArchive) << context;
    EXPECT_EQ(ReadWholeFile(board.log), kLog) << context;
    EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}))
        << context;
  }
};

TEST_F(ImportFailureTest, AMissingDirectoryCreatesNothing) {
  for (const char* directory : {"NOPE", "NOPE\\DEEPER", "BBS\\BOARD\\SUB"}) {
    EXPECT_EQ(RunImport(session.console, directory), kPathNotFound) << directory;
    EXPECT_FALSE(fs::exists(kDatabaseName)) << directory;
    EXPECT_TRUE(board.BoardFiles().empty()) << directory;
  }
}

TEST_F(ImportFailureTest, AMissingLogWritesNothing) {
  WriteFixture();
  fs::remove(board.log);
  EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kFileNotFound);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), kDatabase);
  EXPECT_EQ(ReadWholeFile(board.archive), kArchive);
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});

  // Missing archive and database are created empty all the same.
  fs::remove(kDatabaseName);
  fs::remove(board.archive);
  EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kFileNotFound);
  EXPECT_EQ(fs::file_size(kDatabaseName), 0u);
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
  EXPECT_EQ(fs::file_size(board.archive), 0u);
}

TEST_F(ImportFailureTest, ALogWithoutALineStays) {
  for (std::string log : {std::string(""), std::string("\x1a"), std::string("\x1a\0\x1a\0", 4)}) {
    WriteFixture();
    WriteWholeFile(board.log, log);
    EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kInputPastEndOfFile) << log;
    EXPECT_EQ(ReadWholeFile(kDatabaseName), kDatabase);
    EXPECT_EQ(ReadWholeFile(board.archive), kArchive);
    EXPECT_EQ(ReadWholeFile(board.log), log);
    EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}));
  }
}

// Makes each file operation of an import fail in turn, with each disk error: whichever it is, the
// run ends with the error's message on row 8 and its code as the exit status, and the files are
// as they were before the import. Only a failure after the journal's commit record leaves the
// whole import in place, and the next import finishes it (the claimed log goes, then the journal).
TEST_F(ImportFailureTest, AFailureAtAnyFileOperationUndoesTheWholeImport) {
  const std::string imported = kDatabase.substr(0, 3 * kRecordSize) +
                               RecordsFor({"(D),A,03-15-2026,09:05,A.ZIP", "(U),B", "(D),C"});
  const std::string archived = "old line\r\n" + kLog;
  WriteFixture();
  InjectFileFault(0, 0);
  ASSERT_EQ(RunProgram(session.console, "/I BBS\\BOARD"), 0);
  const long long operations = FileOperationCount();
  ASSERT_EQ(ReadWholeFile(kDatabaseName), imported);
  ASSERT_GT(operations, 10);

  for (const DiskError& disk : kDiskErrors) {
    long long lastUndone = 0;
    long long firstCommitted = operations + 1;
    for (long long nth : FaultPoints(1, operations)) {
      std::string context =
          "errno " + std::to_string(disk.error) + ", operation " + std::to_string(nth);
      WriteFixture();
      ScriptedConsole run;
      InjectFileFault(nth, disk.error);
      int status = RunProgram(run.console, "/I BBS\\BOARD");
      InjectFileFault(0, 0);
      ImportJournal journal;
      bool committed =
          (!fs::exists(board.log) && !fs::exists(board.claim)) ||
          (DecodeJournal(ReadWholeFile(kJournalName), journal) == JournalRead::kWhole &&
           journal.committed);
      if (status == 0) {
        // A listing that may not be read or a look-up that finds nothing is no failure by
        // itself; the import then ran as ever.
        EXPECT_TRUE(committed) << context;
      } else {
        EXPECT_NE(std::find(disk.codes.begin(), disk.codes.end(), status), disk.codes.end())
            << context << ": status " << status;
        EXPECT_EQ(run.Rows()[7], MessageFor(status)) << context;
        if (committed) {
          firstCommitted = std::min(firstCommitted, nth);
        } else {
          lastUndone = nth;
        }
      }
      if (!committed) {
        ExpectUntouched(context);
        EXPECT_FALSE(fs::exists(kJournalName)) << context;
        continue;
      }
      EXPECT_EQ(ReadWholeFile(kDatabaseName), imported) << context;
      EXPECT_EQ(ReadWholeFile(board.archive), archived) << context;
      ScriptedConsole next;
      EXPECT_EQ(RunProgram(next.console, "/I BBS\\BOARD"), kFileNotFound) << context;
      EXPECT_FALSE(fs::exists(kJournalName)) << context;
      EXPECT_EQ(ReadWholeFile(kDatabaseName), imported) << context;
      EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"}) << context;
    }
    // Every failure before the commit undoes the import; none after it does.
    EXPECT_LT(lastUndone, firstCommitted) << "errno " << disk.error;
    EXPECT_LE(firstCommitted, operations) << "errno " << disk.error;
  }
}

// The same for the import that finds a killed import's journal and puts the files back first:
// whichever operation fails, the journal and the claimed log stay until the files are back, so
// the imports after it store every line exactly once. (A look-up told "no such file" would be
// told the journal or the claimed log is not there, which no disk says of a file that is.)
TEST_F(ImportFailureTest, AFailureWhileAKilledImportIsUndoneLosesNothing) {
  InterruptedImport killed;
  killed.Killed(board);
  InjectFileFault(0, 0);
  ASSERT_EQ(RunProgram(session.console, "/I BBS\\BOARD"), 0);
  const long long operations = FileOperationCount();
  ASSERT_GT(operations, 10);

  for (const DiskError& disk : kDiskErrors) {
    if (disk.error == ENOENT) continue;
    for (long long nth : FaultPoints(1, operations)) {
      std::string context =
          "errno " + std::to_string(disk.error) + ", operation " + std::to_string(nth);
      killed.Killed(board);
      ScriptedConsole run;
      InjectFileFault(nth, disk.error);
      int status = RunProgram(run.console, "/I BBS\\BOARD");
      InjectFileFault(0, 0);
      if (status != 0) {
        EXPECT_NE(std::find(disk.codes.begin(), disk.codes.end(), status), disk.codes.end())
            << context << ": status " << status;
        EXPECT_EQ(run.Rows()[7], MessageFor(status)) << context;
      }
      for (int again = 0; again < 3 && (fs::exists(board.claim) || fs::exists(board.log));
           ++again) {
        ScriptedConsole next;
        int rerun = RunProgram(next.console, "/I BBS\\BOARD");
        // One that only finishes a committed import finds no log left.
        bool finishedOnly =
            rerun == kFileNotFound && !fs::exists(board.claim) && !fs::exists(board.log);
        EXPECT_TRUE(rerun == 0 || finishedOnly) << context << ": status " << rerun;
      }
      EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase()) << context;
      EXPECT_EQ(ReadWholeFile(board.archive), killed.ImportedArchive()) << context;
      EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"}) << context;
    }
  }
}

// A device as the archive is refused before anything is written (the full disk of a regular
// archive is in the fault loops above).
TEST_F(ImportFailureTest, AFullDiskUnderTheArchive) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFixture();
  fs::remove(board.archive);
  fs::create_symlink("/dev/full", board.archive);
  EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kPathFileAccessError);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), kDatabase);
  EXPECT_EQ(ReadWholeFile(board.log), kLog);
  EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}));
}

// A limit on the size of the files this process writes: past it, writes fail the way they do on a
// full disk, again and again, while cutting a file shorter still works.
struct FileSizeLimit {
  rlimit previous{};
  void (*previousHandler)(int) = nullptr;
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous);
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
  }
};

TEST_F(ImportFailureTest, ADiskThatStaysFullIsCutBackAllTheSame) {
  WriteFixture();
  {
    // Room for the archive, but not for the three new records of the database.
    FileSizeLimit limit(kDatabase.size() + kRecordSize + 10);
    EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kDiskFull);
  }
  ExpectUntouched("file size limit");
}

// When the board has started a new log by the time an import fails, the claimed log cannot get
// its name back; it waits, and the next import takes it before the new log.
TEST_F(ImportFailureTest, AClaimedLogWaitsWhenANewLogHasAppeared) {
  WriteFixture();
  const std::string newLog = "(U),NEW\r\n";
  // The disk is full from the moment the board has started its new log.
  WatchEveryWrite(session, [&](const Screen&) {
    if (fs::exists(board.claim) && !fs::exists(board.log)) {
      WriteWholeFile(board.log, newLog);
      InjectFileFault(1, ENOSPC);
    }
  });
  EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kDiskFull);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), kDatabase);
  EXPECT_EQ(ReadWholeFile(board.claim), kLog);
  EXPECT_EQ(ReadWholeFile(board.log), newLog);
  EXPECT_EQ(ReadWholeFile(board.archive), kArchive);

  ScriptedConsole next;
  ASSERT_EQ(RunImport(next.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(board.archive), "old line\r\n" + kLog);
  EXPECT_EQ(ReadWholeFile(board.log), newLog);
  ASSERT_EQ(RunImport(next.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(board.archive), "old line\r\n" + kLog + newLog);
  EXPECT_EQ(ReadWholeFile(kDatabaseName),
            kDatabase.substr(0, 3 * kRecordSize) +
                RecordsFor({"(D),A,03-15-2026,09:05,A.ZIP", "(U),B", "(D),C", "(U),NEW"}));
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
}

// A log that someone else deletes while it is imported cannot be imported twice: what was
// stored stays, and the failed delete is still reported.
TEST_F(ImportFailureTest, ALogThatVanishedKeepsWhatWasImported) {
  WriteFixture();
  bool removed = false;
  WatchEveryWrite(session, [&](const Screen& screen) {
    if (!removed && ScreenRow(screen, 11) == "(D),C") {
      removed = true;
      fs::remove(board.claim);
    }
  });
  EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kFileNotFound);
  EXPECT_TRUE(removed);
  EXPECT_EQ(ReadWholeFile(kDatabaseName),
            kDatabase.substr(0, 3 * kRecordSize) +
                RecordsFor({"(D),A,03-15-2026,09:05,A.ZIP", "(U),B", "(D),C"}));
  EXPECT_EQ(ReadWholeFile(board.archive), "old line\r\n" + kLog);
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
}

// Permissions do not hold back the superuser, so under root the import runs as nobody.
TEST_F(ImportFailureTest, UnwritableFilesChangeNothing) {
  struct Case {
    fs::path path;
    fs::perms permissions;
    int code;
  } cases[] = {
      {board.archive, fs::perms::owner_read, kPermissionDenied},
      {kDatabaseName, fs::perms::owner_read, kPermissionDenied},
      // The log cannot be claimed (nor deleted) in a directory that may not be written.
      {board.board, fs::perms::owner_read | fs::perms::owner_exec, kPathFileAccessError},
  };
  for (const Case& c : cases) {
    WriteFixture();
    {
      UnprivilegedScope nobody(fs::current_path());
      fs::permissions(c.path, c.permissions);
      EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), c.code) << c.path;
    }
    fs::permissions(c.path, fs::perms::owner_all);
    ExpectUntouched(c.path.string());
  }
}

}  // namespace
}  // namespace vintrel
