#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "database/import_fixture.h"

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
  for (std::string log : {std::string(""), std::string("\x1a"), std::string("\x1a(D),A\r\n")}) {
    WriteFixture();
    WriteWholeFile(board.log, log);
    EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kInputPastEndOfFile) << log;
    EXPECT_EQ(ReadWholeFile(kDatabaseName), kDatabase);
    EXPECT_EQ(ReadWholeFile(board.archive), kArchive);
    EXPECT_EQ(ReadWholeFile(board.log), log);
    EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}));
  }
}

// Makes each file operation of an import fail in turn: whichever it is, the files end as they
// were before the import.
TEST_F(ImportFailureTest, AFailureAtAnyFileOperationUndoesTheWholeImport) {
  WriteFixture();
  InjectFileFault(0, 0);
  LogImport(session.console, "BBS\\BOARD");
  long long operations = FileOperationCount();
  CloseAllFiles();
  ASSERT_EQ(ReadWholeFile(kDatabaseName).size(), 3 * kRecordSize + 3 * kRecordSize);
  ASSERT_GT(operations, 10);

  for (int error : {EIO, ENOSPC}) {
    for (long long nth = 1; nth <= operations; ++nth) {
      std::string context = "errno " + std::to_string(error) + ", operation " + std::to_string(nth);
      WriteFixture();
      InjectFileFault(nth, error);
      EXPECT_NE(RunImport(session.console, "BBS\\BOARD"), 0) << context;
      InjectFileFault(0, 0);
      ExpectUntouched(context);
    }
  }
}

TEST_F(ImportFailureTest, AFullDiskUnderTheArchive) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFixture();
  fs::remove(board.archive);
  fs::create_symlink("/dev/full", board.archive);
  EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kDiskFull);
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
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFixture();
  fs::remove(board.archive);
  fs::create_symlink("/dev/full", board.archive);
  const std::string newLog = "(U),NEW\r\n";
  WatchEveryWrite(session, [&](const Screen&) {
    if (fs::exists(board.claim) && !fs::exists(board.log)) WriteWholeFile(board.log, newLog);
  });
  EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kDiskFull);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), kDatabase);
  EXPECT_EQ(ReadWholeFile(board.claim), kLog);
  EXPECT_EQ(ReadWholeFile(board.log), newLog);

  fs::remove(board.archive);
  ScriptedConsole next;
  ASSERT_EQ(RunImport(next.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(board.archive), kLog);
  EXPECT_EQ(ReadWholeFile(board.log), newLog);
  ASSERT_EQ(RunImport(next.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(board.archive), kLog + newLog);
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

// Permissions do not hold back the superuser, so these run only for other users.
TEST_F(ImportFailureTest, UnwritableFilesChangeNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions are not enforced for root";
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
    fs::permissions(c.path, c.permissions);
    EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), c.code) << c.path;
    fs::permissions(c.path, fs::perms::owner_all);
    ExpectUntouched(c.path.string());
  }
}

}  // namespace
}  // namespace vintrel
