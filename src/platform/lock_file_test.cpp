#include "platform/lock_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "testing/test_temp_dir.h"
#include "testing/unprivileged.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

struct LockFile : TempDirTest {
  NativePath Dir() const { return {dir, ""}; }
};

// Another program's lock on one byte of the lock file, through a descriptor of its own.
int HoldByte(const std::string& path, short type, off_t byte) {
  int fd = open(path.c_str(), type == F_RDLCK ? O_RDONLY : O_RDWR);
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  return fd;
}

// Lets go of `fd` after a while, from another thread.
std::thread CloseLater(int fd) {
  return std::thread([fd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(fd);
  });
}

TEST_F(LockFile, MadeOnceForItsOwnerAloneAndTakenByOneImportAtATime) {
  const std::string path = Path("TALVEX.LCK");
  FileId first = TakeLockFile(Dir(), "TALVEX.LCK", "busy now", LockRole::kImportWriting);
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  const Failure second =
      WholeFailureOf([&] { TakeLockFile(Dir(), "TALVEX.LCK", "busy now", LockRole::kImport); });
  EXPECT_EQ(second.code, kFileAlreadyOpen);
  EXPECT_STREQ(second.reason, "busy now");
  CloseFile(first);
  EXPECT_TRUE(fs::exists(path)) << "never removed, so never replaced under a holder";
  CloseFile(TakeLockFile(Dir(), "TALVEX.LCK", "busy now", LockRole::kImport));
  EXPECT_EQ(FailureOf([&] {
              TakeLockFile(NativePath{dir + "/none", ""}, "TALVEX.LCK", "", LockRole::kImport);
            }),
            kPathNotFound);
}

// Whatever stands at the name that another account could have opened or aimed is refused by
// name, and stays as it was.
TEST_F(LockFile, OneThatOthersCouldOpenIsRefusedNamingIt) {
  const std::string path = Path("TALVEX.LCK");
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* why;
    bool needsRoot = false;
  };
  const Case cases[] = {
      {"a symbolic link", [&] { fs::create_symlink(Path("target"), path); }, " is a symbolic link"},
      {"a dangling link", [&] { fs::create_symlink(Path("none"), path); }, " is a symbolic link"},
      {"a directory", [&] { fs::create_directory(path); }, " is not a regular file"},
      {"a FIFO", [&] { mkfifo(path.c_str(), 0600); }, " is not a regular file"},
      {"a hard link", [&] { fs::create_hard_link(Path("target"), path); },
       " has more than one name (a hard link)"},
      {"readable by its group",
       [&] {
         WriteWholeFile(path, "");
         chmod(path.c_str(), 0640);
       },
       " may be opened by other accounts"},
      {"readable by anyone",
       [&] {
         WriteWholeFile(path, "");
         chmod(path.c_str(), 0604);
       },
       " may be opened by other accounts"},
      {"another account's",
       [&] {
         WriteWholeFile(path, "");
         chmod(path.c_str(), 0600);
         ASSERT_EQ(chown(path.c_str(), UnprivilegedScope::kNobody, -1), 0);
       },
       " belongs to another account", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) continue;
    WriteWholeFile(Path("target"), "target\n");
    chmod(Path("target").c_str(), 0600);
    c.plant();
    const Failure failure =
        WholeFailureOf([&] { TakeLockFile(Dir(), "TALVEX.LCK", "", LockRole::kImportWriting); });
    EXPECT_EQ(failure.code, kPathFileAccessError);
    EXPECT_EQ(std::string(failure.reason ? failure.reason : ""), path + c.why);
    EXPECT_EQ(ReadWholeFile(Path("target")), "target\n");
    fs::remove_all(path);
  }
}

// A reader takes its moment between an import's writes: it waits while an import holds the
// writing byte, and an import waits for a reader's moment instead of being refused.
TEST_F(LockFile, AReaderWaitsForTheWritesAndAnImportForTheReadersMoment) {
  const std::string path = Path("TALVEX.LCK");
  CloseFile(TakeLockFile(Dir(), "TALVEX.LCK", "", LockRole::kImport));
  WriteWholeFile(Path("data"), "data");
  const FileId data = OpenFile(Path("data"), OpenMode::kRead);

  std::thread letGo = CloseLater(HoldByte(path, F_WRLCK, 1));
  bool looked = false;
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WhileNoImportWrites(path, data, [&] { looked = true; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_TRUE(looked);
  letGo.join();

  letGo = CloseLater(HoldByte(path, F_RDLCK, 1));
  start = std::chrono::steady_clock::now();
  FileId import = TakeLockFile(Dir(), "TALVEX.LCK", "", LockRole::kImportWriting);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  letGo.join();
  CloseFile(import);
  CloseFile(data);
}

// A lock file the reader cannot use is no reason to wait: there is none, or it is held by
// whoever owns it and is neither the reader nor the database's owner.
TEST_F(LockFile, AReaderDoesWithoutOneItCannotTrust) {
  const std::string path = Path("TALVEX.LCK");
  WriteWholeFile(Path("data"), "data");
  const FileId data = OpenFile(Path("data"), OpenMode::kRead);
  bool looked = false;
  EXPECT_FALSE(WhileNoImportWrites(path, data, [&] { looked = true; }));
  WriteWholeFile(path, "");
  chmod(path.c_str(), 0644);
  const int held = HoldByte(path, F_WRLCK, 1);
  EXPECT_FALSE(WhileNoImportWrites(path, data, [&] { looked = true; }));
  EXPECT_FALSE(looked);
  close(held);
  CloseFile(data);
}

}  // namespace
}  // namespace vintrel
