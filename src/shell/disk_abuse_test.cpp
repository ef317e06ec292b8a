#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>

#include "shell/program.h"
#include "testing/import_fixture.h"
#include "testing/program_runner.h"

// Disks that do not do what an import needs, made for real: names taken by directories, a size
// limit, and (where this process may mount) a tiny file system that fills up and read-only
// directories, which hold even for the superuser. Each time: the message on row 8, its code as
// the exit status, and every file as before the import.

namespace vintrel {
namespace {

constexpr const char* kDiskMessage = "Error - File / Path / Disk Error -";

struct DiskAbuseTest : ::testing::Test {
  BoardDirectory board;
  InterruptedImport files;  // only the files as they were before the import

  void ExpectUntouched(const std::string& context) {
    EXPECT_EQ(ReadWholeFile(kDatabaseName), files.database) << context;
    EXPECT_EQ(ReadWholeFile(board.archive), files.archive) << context;
    EXPECT_EQ(ReadWholeFile(board.log), files.log) << context;
    EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}))
        << context;
    EXPECT_FALSE(fs::is_regular_file(kJournalName)) << context;
  }
  // The real program on the board; its exit status, and row 8 of its last screen in `row8`.
  int RunImport(std::string& row8, const std::string& directory = "BBS\\BOARD") {
    return RunSwitch(row8, "/I", directory);
  }
  int RunSwitch(std::string& row8, const std::string& name, const std::string& value) {
    fs::path screens = board.directory.path / "screens.txt";
    int status = Reap(StartProgram({name, value}, screens.string()));
    row8 = LastScreenRow(ReadWholeFile(screens), 8);
    fs::remove(screens);
    return status;
  }
};

TEST_F(DiskAbuseTest, NamesTakenByDirectories) {
  struct Case {
    fs::path name;
    int code;
  } cases[] = {
      {kDatabaseName, kPathFileAccessError},
      {board.archive, kPathFileAccessError},
      {kJournalName, kPathFileAccessError},
  };
  for (const Case& c : cases) {
    files.Before(board);
    fs::remove(c.name);
    fs::create_directory(c.name);
    ScriptedConsole session;
    EXPECT_EQ(RunProgram(session.console, "/I BBS\\BOARD"), c.code) << c.name;
    EXPECT_EQ(session.Rows()[7], kDiskMessage) << c.name;
    EXPECT_TRUE(fs::is_directory(c.name)) << c.name;
    if (c.name != kDatabaseName) {
      EXPECT_EQ(ReadWholeFile(kDatabaseName), files.database) << c.name;
    }
    if (c.name != board.archive) {
      EXPECT_EQ(ReadWholeFile(board.archive), files.archive) << c.name;
    }
    EXPECT_EQ(ReadWholeFile(board.log), files.log) << c.name;
    EXPECT_FALSE(fs::exists(board.claim)) << c.name;
    fs::remove(c.name);
  }

  // A log that is a directory is claimed, cannot be read, and gets its name back.
  files.Before(board);
  fs::remove(board.log);
  fs::create_directory(board.log);
  ScriptedConsole session;
  EXPECT_EQ(RunProgram(session.console, "/I BBS\\BOARD"), kPathFileAccessError);
  EXPECT_EQ(session.Rows()[7], kDiskMessage);
  EXPECT_TRUE(fs::is_directory(board.log));
  EXPECT_EQ(ReadWholeFile(kDatabaseName), files.database);
  EXPECT_EQ(ReadWholeFile(board.archive), files.archive);
  EXPECT_FALSE(fs::exists(board.claim));
}

// A report on a database that is a directory.
TEST_F(DiskAbuseTest, AReportOnADatabaseThatIsADirectory) {
  fs::create_directory(kDatabaseName);
  WriteWholeFile("Talvex.txt", "earlier\r\n");
  std::string row8;
  EXPECT_EQ(RunSwitch(row8, "/U", "JOHN"), kPathFileAccessError);
  EXPECT_EQ(row8, kDiskMessage);
  EXPECT_TRUE(fs::is_directory(kDatabaseName));
  EXPECT_EQ(ReadWholeFile("Talvex.txt"), "earlier\r\n");
}

// A limit on the size of the files the program may write, the way a full disk behaves. The
// limit and the ignored SIGXFSZ carry over into the program.
TEST_F(DiskAbuseTest, ADatabaseThatMayNotGrow) {
  files.Before(board);
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = previous;
  limit.rlim_cur = files.database.size() + kRecordSize;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::string row8;
  int status = RunImport(row8);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(status, kDiskFull);
  EXPECT_EQ(row8, kDiskMessage);
  ExpectUntouched("file size limit");
}

// A private mount namespace, so that the file systems mounted here vanish with this process and
// nobody else sees them; false when this process may not mount.
bool PrivateMounts() {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

struct Mounted {
  fs::path at;
  ~Mounted() {
    if (!at.empty()) umount2(at.c_str(), MNT_DETACH);
  }
};

bool MountSmallDisk(Mounted& mounted, const fs::path& at, const char* size) {
  fs::create_directories(at);
  std::string options = std::string("size=") + size;
  if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
  mounted.at = at;
  return true;
}

bool MountReadOnly(Mounted& mounted, const fs::path& at) {
  if (mount(at.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  mounted.at = at;
  return mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Fills a file system up to `leave` bytes.
void Fill(const fs::path& directory, std::uintmax_t leave) {
  std::uintmax_t free = fs::space(directory).available;
  ASSERT_GT(free, leave);
  WriteWholeFile(directory / "filler", std::string(free - leave, 'f'));
}

struct MountedDiskTest : DiskAbuseTest {
  void SetUp() override {
    if (!PrivateMounts()) GTEST_SKIP() << "this process may not mount file systems";
  }
};

// The database on a small disk: room for the journal, not for the new records; and then not
// even for the journal.
TEST_F(MountedDiskTest, ADatabaseOnAFullDisk) {
  std::string log;
  for (int n = 0; n < 400; ++n) log += "(D),USER " + std::to_string(n) + ",03-15-2026\r\n";
  for (std::uintmax_t leave : {std::uintmax_t{8192}, std::uintmax_t{0}}) {
    WriteWholeFile(board.log, log);
    WriteWholeFile(board.archive, files.archive);
    Mounted disk;
    ASSERT_TRUE(MountSmallDisk(disk, "disk", "64k"));
    fs::current_path("disk");
    WriteWholeFile(kDatabaseName, files.database);
    Fill(".", leave);
    std::string row8;
    EXPECT_EQ(RunImport(row8, "..\\BBS\\BOARD"), kDiskFull) << leave;
    EXPECT_EQ(row8, kDiskMessage) << leave;
    EXPECT_EQ(ReadWholeFile(kDatabaseName), files.database) << leave;
    EXPECT_FALSE(fs::exists(kJournalName)) << leave;
    fs::current_path("..");
    EXPECT_EQ(ReadWholeFile(board.archive), files.archive) << leave;
    EXPECT_EQ(ReadWholeFile(board.log), log) << leave;
    EXPECT_FALSE(fs::exists(board.claim)) << leave;
  }
}

// The board's directory on a small disk that fills while the archive grows.
TEST_F(MountedDiskTest, AnArchiveOnAFullDisk) {
  Mounted disk;
  ASSERT_TRUE(MountSmallDisk(disk, board.board, "64k"));
  std::string log;
  for (int n = 0; n < 400; ++n) log += "(D),USER " + std::to_string(n) + ",03-15-2026\r\n";
  WriteWholeFile(kDatabaseName, files.database);
  WriteWholeFile(board.archive, files.archive);
  WriteWholeFile(board.log, log);
  Fill(board.board, 4096);
  std::string row8;
  EXPECT_EQ(RunImport(row8), kDiskFull);
  EXPECT_EQ(row8, kDiskMessage);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), files.database);
  EXPECT_EQ(ReadWholeFile(board.archive), files.archive);
  EXPECT_EQ(ReadWholeFile(board.log), log);
  EXPECT_FALSE(fs::exists(board.claim));
}

// A report whose file cannot grow, on a full disk and in a read-only directory: what the
// report file held stays, and the database is only read.
TEST_F(MountedDiskTest, AReportThatCannotBeWritten) {
  const std::string database = RecordsFor(std::vector<std::string>(300, "(U),JOHN,03-15-2026"));
  const std::string earlier = "an earlier report\r\n";
  for (bool full : {true, false}) {
    Mounted disk;
    ASSERT_TRUE(MountSmallDisk(disk, "disk", "64k"));
    WriteWholeFile("disk/TALVEX.DAT", database);
    WriteWholeFile("disk/Talvex.txt", earlier);
    Mounted readOnly;
    if (full) {
      Fill("disk", 0);
    } else {
      ASSERT_TRUE(MountReadOnly(readOnly, "disk"));
    }
    fs::current_path("disk");
    std::string row8;
    EXPECT_EQ(RunSwitch(row8, "/U", "JOHN"), full ? kDiskFull : kPermissionDenied) << full;
    EXPECT_EQ(row8, kDiskMessage) << full;
    EXPECT_EQ(ReadWholeFile("TALVEX.DAT"), database) << full;
    std::string report = ReadWholeFile("Talvex.txt");
    EXPECT_EQ(report.compare(0, earlier.size(), earlier), 0) << full;
    fs::current_path("..");
  }
}

// Read-only directories stop the superuser too: the board's, where the archive is opened for
// writing first, and the database's.
TEST_F(MountedDiskTest, ReadOnlyDirectories) {
  files.Before(board);
  {
    Mounted readOnly;
    ASSERT_TRUE(MountReadOnly(readOnly, board.board));
    std::string row8;
    EXPECT_EQ(RunImport(row8), kPermissionDenied);
    EXPECT_EQ(row8, kDiskMessage);
  }
  ExpectUntouched("read-only board directory");

  fs::create_directory("work");
  fs::rename(kDatabaseName, "work/TALVEX.DAT");
  {
    Mounted readOnly;
    ASSERT_TRUE(MountReadOnly(readOnly, "work"));
    fs::current_path("work");
    std::string row8;
    EXPECT_EQ(RunImport(row8, "..\\BBS\\BOARD"), kPermissionDenied);
    EXPECT_EQ(row8, kDiskMessage);
    fs::current_path("..");
  }
  fs::rename("work/TALVEX.DAT", kDatabaseName);
  ExpectUntouched("read-only database directory");
}

}  // namespace
}  // namespace vintrel
