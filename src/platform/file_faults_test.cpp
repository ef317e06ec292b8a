#include "platform/file_faults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/file_names.h"
#include "platform/printer_pipe.h"
#include "testing/test_temp_dir.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

class FaultInjection : public TempDirTest {};

struct FaultCase {
  const char* name;
  std::function<void(FaultInjection&)> prepare;  // sets up the files, outside the layer
  std::function<void(FaultInjection&)> action;
  int fromEnd;  // which operation of the action fails: 0 is its last
  int error;
  int code;  // 0: the action succeeds regardless
};

void NoFiles(FaultInjection&) {}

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
       EXPECT_EQ(ReadWholeFile(t.Path("out")), "x");
     },
     1, EINTR, 0},
    {"sync", NoFiles,
     [](auto& t) {
       FileId file = OpenFile(t.Path("out"), OpenMode::kReadWrite);
       WriteFile(file, "x");
       SyncFile(file);
       CloseFile(file);
     },
     1, EIO, kDeviceIoError},
    {"read", [](auto& t) { WriteWholeFile(t.Path("in.txt"), "text"); },
     [](auto& t) {
       FileId file = OpenFile(t.Path("in.txt"), OpenMode::kRead);
       char bytes[4];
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
    ASSERT_GT(operations, c.fromEnd) << c.name;

    c.prepare(*this);
    InjectFileFault(operations - c.fromEnd, c.error);
    EXPECT_EQ(FailureOf([&] { c.action(*this); }), c.code) << c.name;
    CloseAllFilesQuietly();

    // The fault has been used up: the same work goes through now.
    c.prepare(*this);
    EXPECT_EQ(FailureOf([&] { c.action(*this); }), 0) << c.name;
    CloseAllFilesQuietly();
  }
}

TEST_F(FaultInjection, OperationsAreCountedFromTheLastInjection) {
  FileExists("/");
  InjectFileFault(0, 0);
  EXPECT_EQ(FileOperationCount(), 0);
  FileExists("/");  // nothing to resolve, one stat
  EXPECT_EQ(FileOperationCount(), 1);
  InjectFileFault(2, EIO);
  EXPECT_TRUE(FileExists("/"));
  EXPECT_EQ(FailureOf([] { FileExists("/"); }), kDeviceIoError);
  EXPECT_TRUE(FileExists("/"));
  EXPECT_EQ(FileOperationCount(), 3);
}

}  // namespace
}  // namespace vintrel
