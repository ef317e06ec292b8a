/*
 * Checks that an injected fault strikes the intended operation, surfaces as the right failure code
 * and is then gone. The table test first runs an action without faults to count its operations,
 * then uses that count to place the fault and runs the action again. The aimed test instead names
 * a file and an operation and looks at which step of a fixed sequence fails. The remaining tests
 * cover clearing and counting, since the fault state is shared and outlasts a single call.
 */
#include "platform/file_faults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/file_names.h"
#include "platform/printer_pipe.h"
#include "testing/test_temp_dir.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

class FaultInjection : public TempDirTest {};

// One row of the table test. The action runs three times, so prepare has to restore whatever an
// earlier run changed. Counting from the end keeps a row independent of how many operations
// resolving the path takes first.
struct FaultCase {
  const char* name;
  std::function<void(FaultInjection&)> prepare;  // sets up the files, outside the layer
  std::function<void(FaultInjection&)> action;
  int fromEnd;  // which operation of the action fails: 0 is its last
  int error;
  int code;  // 0: the action succeeds regardless
};

void NoFiles(FaultInjection&) {}

// The expected code depends on the operation as well as the errno: EACCES gives kPermissionDenied
// when creating a file but kPathFileAccessError when removing one.
const FaultCase kFaultCases[] = {
    {"listing while resolving", [](auto& t) { WriteWholeFile(t.Path("in.txt"), "text"); },
     [](auto& t) { CloseFile(OpenFile(t.Path("IN.TXT"), OpenMode::kRead)); }, 2, EIO,
     kDeviceIoError},
    {"open to read", [](auto& t) { WriteWholeFile(t.Path("in.txt"), "text"); },
     [](auto& t) { CloseFile(OpenFile(t.Path("IN.TXT"), OpenMode::kRead)); }, 1, EMFILE,
     kTooManyFiles},
    {"close", [](auto& t) { WriteWholeFile(t.Path("in.txt"), "text"); },
     [](auto& t) { CloseFile(OpenFile(t.Path("IN.TXT"), OpenMode::kRead)); }, 0, EIO,
     kDeviceIoError},
    {"create", [](auto& t) { fs::remove(t.Path("new")); },
     [](auto& t) { CloseFile(OpenFile(t.Path("new"), OpenMode::kReadWrite)); }, 1, EACCES,
     kPermissionDenied},
    {"end mark scan", [](auto& t) { WriteWholeFile(t.Path("old"), "abc"); },
     [](auto& t) { CloseFile(OpenFile(t.Path("old"), OpenMode::kAppendText)); }, 1, EIO,
     kDeviceIoError},
    {"write", NoFiles,
     [](auto& t) {
       FileId file = OpenFile(t.Path("out"), OpenMode::kReadWrite);
       WriteFile(file, "x");
       // The flush sends the buffered byte to the system before the close, which makes the write
       // the last operation but one.
       FlushFile(file);
       CloseFile(file);
     },
     1, ENOSPC, kDiskFull},
    {"interrupted write", NoFiles,
     [](auto& t) {
       FileId file = OpenFile(t.Path("out"), OpenMode::kReadWrite);
       WriteFile(file, "x");
       FlushFile(file);
       CloseFile(file);
       // An injected EINTR does not stop CallWithFault from making the real call, so the byte must
       // be in the file and no failure is raised.
       EXPECT_EQ(ReadWholeFile(t.Path("out")), "x");
     },
     1, EINTR, 0},
    {"sync", NoFiles,
     [](auto& t) {
       FileId file = OpenFile(t.Path("out"), OpenMode::kReadWrite);
       WriteFile(file, "x");
       // SyncFile flushes first, so the operations end with write, sync, close, and a fromEnd of 1
       // picks the sync.
       SyncFile(file);
       CloseFile(file);
     },
     1, EIO, kDeviceIoError},
    {"read", [](auto& t) { WriteWholeFile(t.Path("in.txt"), "text"); },
     [](auto& t) {
       FileId file = OpenFile(t.Path("in.txt"), OpenMode::kRead);
       char bytes[4];
       // The file holds exactly these 4 bytes, so one read normally fills the buffer and no
       // further read looks for the end.
       EXPECT_EQ(ReadFileAt(file, 0, bytes, 4), 4u);
       CloseFile(file);
     },
     1, EIO, kDeviceIoError},
    {"truncate", [](auto& t) { WriteWholeFile(t.Path("data"), "0123456789"); },
     [](auto& t) {
       FileId file = OpenFile(t.Path("data"), OpenMode::kReadWrite);
       TruncateFile(file, 4);
       CloseFile(file);
     },
     1, EFBIG, kDiskFull},
    {"remove", [](auto& t) { WriteWholeFile(t.Path("download.txt"), "log"); },
     [](auto& t) { RemoveFile(t.Path("DOWNLOAD.TXT")); }, 0, EACCES, kPathFileAccessError},
    {"rename",
     [](auto& t) {
       WriteWholeFile(t.Path("a"), "a");
       // The previous run left its result under this name; removing it lets the rename start from
       // the same state each time.
       fs::remove(t.Path("b"));
     },
     [](auto& t) { RenameFile(t.Path("a"), t.Path("b")); }, 0, EXDEV, kPathFileAccessError},
    {"list", [](auto& t) { WriteWholeFile(t.Path("in.txt"), "text"); },
     [](auto& t) { CloseFile(OpenFile(t.Path("IN.TXT"), OpenMode::kRead)); }, 2, ENOMEM,
     kOutOfMemory},
    {"exists", NoFiles, [](auto& t) { FileExists(t.Path("x")); }, 0, EIO, kDeviceIoError},
    {"printer file open", NoFiles,
     [](auto& t) { CloseFile(OpenFile(t.Path("lpt.txt"), OpenMode::kAppendDevice)); }, 2, ENXIO,
     kDeviceUnavailable},
    {"printer command write", NoFiles,
     [](auto&) {
       FileId file = OpenPipe("cat > /dev/null");
       WriteFile(file, "x");
       FlushFile(file);
       CloseFile(file);
     },
     1, EAGAIN, kDeviceTimeout},
};

TEST_F(FaultInjection, TheChosenOperationFailsOnceWithItsCode) {
  for (const FaultCase& c : kFaultCases) {
    c.prepare(*this);
    InjectFileFault(0, 0);
    c.action(*this);
    long long operations = FileOperationCount();
    // Keeps the position computed below at 1 or more; a position of 0 would clear the faults
    // instead of arming one.
    ASSERT_GT(operations, c.fromEnd) << c.name;

    c.prepare(*this);
    // With 5 operations counted and a fromEnd of 1, the 4th fails. Arming also restarts the count,
    // so the position is relative to this second run.
    InjectFileFault(operations - c.fromEnd, c.error);
    EXPECT_EQ(FailureOf([&] { c.action(*this); }), c.code) << c.name;
    // A failed action stops before its own CloseFile, so its file may still be open and would
    // disturb the next run.
    CloseAllFilesQuietly();

    // The fault has been used up: the same work goes through now.
    c.prepare(*this);
    EXPECT_EQ(FailureOf([&] { c.action(*this); }), 0) << c.name;
    CloseAllFilesQuietly();
  }
}

// A fault aimed at one file's operation hits that operation whatever runs around it: the other
// file's operations, the same file's other operations, and everything after it pass. Step 0
// opens both files; each later step is one operation on one of them.
TEST_F(FaultInjection, AnAimedFaultHitsItsOperationOnly) {
  // The braces of a fault give name, operation, nth, offset and errno in that order. The writes to
  // b.dat are steps 3 and 6, so the second one fails at step 6, while an offset of 10 picks step 3
  // and ignores the write to a.dat at 10.
  struct Case {
    const char* what;
    AimedFault fault;
    int failingStep;  // -1: none
  } cases[] = {
      {"the open of b.dat", {"b.dat", FileOp::kOpen, 1, -1, EACCES}, 0},
      {"the first read of a.dat", {"a.dat", FileOp::kRead, 1, -1, EIO}, 1},
      {"the read of b.dat at 100", {"b.dat", FileOp::kRead, 1, 100, EIO}, 4},
      {"the second write to b.dat", {"b.dat", FileOp::kWrite, 2, -1, ENOSPC}, 6},
      {"the write to b.dat at 10", {"b.dat", FileOp::kWrite, 1, 10, ENOSPC}, 3},
      {"the sync of b.dat", {"b.dat", FileOp::kSync, 1, -1, EIO}, 7},
      {"a read of b.dat at an offset never read", {"b.dat", FileOp::kRead, 1, 7, EIO}, -1},
      {"the third write to b.dat, of two", {"b.dat", FileOp::kWrite, 3, -1, EIO}, -1},
      {"a file never opened", {"c.dat", FileOp::kRead, 1, -1, EIO}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(Path("a.dat"), std::string(200, 'a'));
    WriteWholeFile(Path("b.dat"), std::string(200, 'b'));
    // Armed before step 0, because the opens made there can be the target too.
    AimFileFault(c.fault);
    FileId a = kNoFile;
    FileId b = kNoFile;
    char bytes[8];
    // The steps capture a and b by reference, so the later ones use the ids that step 0 assigns.
    const std::function<void()> steps[] = {
        [&] {
          a = OpenFile(Path("a.dat"), OpenMode::kReadWrite);
          b = OpenFile(Path("b.dat"), OpenMode::kReadWrite);
        },
        [&] { ReadFileAt(a, 0, bytes, sizeof bytes); },
        [&] { ReadFileAt(b, 0, bytes, sizeof bytes); },
        [&] { WriteFileAt(b, 10, "x"); },
        [&] { ReadFileAt(b, 100, bytes, sizeof bytes); },
        [&] { WriteFileAt(a, 10, "y"); },
        [&] { WriteFileAt(b, 20, "z"); },
        [&] { SyncFile(b); },
    };
    std::vector<int> failed;
    for (int step = 0; step < static_cast<int>(std::size(steps)); ++step) {
      if (FailureOf(steps[step]) != 0) failed.push_back(step);
      // When the open of b.dat is the one that fails, b is still kNoFile. The fault is used up by
      // then, so opening again works and the later steps do not fail for want of a file.
      if (step == 0 && b == kNoFile) b = OpenFile(Path("b.dat"), OpenMode::kReadWrite);
    }
    EXPECT_EQ(failed, c.failingStep < 0 ? std::vector<int>{} : std::vector<int>{c.failingStep});
    // The faults expected to hit nothing are still armed here and must not carry over into the
    // closing.
    AimFileFault({});
    CloseAllFilesQuietly();
  }
}

// InjectFileFault(0, 0) ends an aimed fault too, as a test that clears its faults expects.
TEST_F(FaultInjection, ClearingTheFaultsClearsAnAimedOne) {
  WriteWholeFile(Path("a.dat"), "abc");
  AimFileFault({"a.dat", FileOp::kOpen, 1, -1, EIO});
  InjectFileFault(0, 0);
  EXPECT_EQ(FailureOf([&] { CloseFile(OpenFile(Path("a.dat"), OpenMode::kRead)); }), 0);
}

TEST_F(FaultInjection, OperationsAreCountedFromTheLastInjection) {
  // Puts an operation on the count, so that the zero expected below shows a real reset.
  FileExists("/");
  InjectFileFault(0, 0);
  EXPECT_EQ(FileOperationCount(), 0);
  FileExists("/");  // nothing to resolve, one stat
  EXPECT_EQ(FileOperationCount(), 1);
  // The count restarts at 0: the first call is operation 1 and passes, the second matches and
  // fails, the third passes. The failed one is counted too, which gives 3 at the end.
  InjectFileFault(2, EIO);
  EXPECT_TRUE(FileExists("/"));
  EXPECT_EQ(FailureOf([] { FileExists("/"); }), kDeviceIoError);
  EXPECT_TRUE(FileExists("/"));
  EXPECT_EQ(FileOperationCount(), 3);
}

}  // namespace
}  // namespace vintrel
