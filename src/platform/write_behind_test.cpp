#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/file_faults.h"
#include "platform/file_internal.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "testing/failure_capture.h"
#include "testing/test_temp_dir.h"

// A report file written behind (its full buffers by a thread of its own) must end up as the
// synchronous path leaves it, whatever fails: the same bytes in the same order, the same failure
// raised, the same number of counted operations.

namespace vintrel {
namespace {

using ThreadedWriteBehind = TempDirTest;

constexpr std::size_t kPiece = 64 * 1024;  // the smallest buffer a file has
const std::string kEarlier = "an earlier report\r\n";

// Line i: its number and a varying tail, so that a piece out of place shows.
std::string LineNumber(int i) {
  std::string line = "line " + std::to_string(i) + " ";
  line.append(static_cast<std::size_t>(60 + i % 37), static_cast<char>('a' + i % 26));
  return line + "\r\n";
}

constexpr int kLines = 4000;  // about 6 buffers

struct Outcome {
  int code = 0;             // the failure raised while writing, or 0
  std::string written;      // what the writer gave before and with the call that raised
  std::string file;         // the file after the fault is cleared, flushed and closed
  std::int64_t length = 0;  // FileLength just before closing
  long long operations = 0;
};

// Writes the lines to a report file (behind or not) with the nth operation after opening failing
// with `error`; after a failure the writer stops, the fault is cleared, and the file is flushed
// and closed, as a retry would.
Outcome WriteLines(const std::string& path, bool behind, long long nth, int error) {
  { std::ofstream(path, std::ios::binary) << kEarlier; }
  Outcome outcome;
  const FileId file = OpenFile(path, OpenMode::kAppendText, kWholeReport);
  WriteInLargePieces(file, kPiece);
  if (behind) WriteBehindFile(file);
  InjectFileFault(nth, error);
  for (int i = 0; i < kLines && outcome.code == 0; ++i) {
    const std::string line = LineNumber(i);
    outcome.written += line;
    outcome.code = FailureOf([&] { WriteFile(file, line); });
  }
  if (outcome.code == 0) outcome.code = FailureOf([&] { FlushFile(file); });
  outcome.operations = FileOperationCount();
  InjectFileFault(0, 0);
  outcome.length = FileLength(file);
  CloseFile(file);
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  outcome.file = bytes.str();
  return outcome;
}

TEST_F(ThreadedWriteBehind, AFaultAtAnyOperationLeavesWhatTheSynchronousPathLeaves) {
  const Outcome clean = WriteLines(Path("sync.txt"), false, 0, 0);
  const Outcome behind = WriteLines(Path("behind.txt"), true, 0, 0);
  ASSERT_EQ(clean.code, 0);
  EXPECT_EQ(behind.code, 0);
  EXPECT_EQ(behind.file, kEarlier + clean.written);
  EXPECT_EQ(behind.length, static_cast<std::int64_t>(behind.file.size()));
  // Every write is counted, in the thread as well.
  EXPECT_EQ(behind.operations, clean.operations);
  for (int error : {ENOSPC, EIO, EFBIG}) {
    for (long long nth = 1; nth <= clean.operations; ++nth) {
      SCOPED_TRACE("errno " + std::to_string(error) + " at operation " + std::to_string(nth));
      const Outcome sync = WriteLines(Path("sync.txt"), false, nth, error);
      const Outcome late = WriteLines(Path("behind.txt"), true, nth, error);
      EXPECT_NE(sync.code, 0);
      EXPECT_EQ(late.code, sync.code);
      // Nothing lost and nothing twice: the bytes not written stayed buffered in their order.
      EXPECT_EQ(sync.file, kEarlier + sync.written);
      EXPECT_EQ(late.file, kEarlier + late.written);
      EXPECT_EQ(late.length, static_cast<std::int64_t>(late.file.size()));
    }
  }
}

// A write that stops part of the way (the file-size limit), as a full disk does.
TEST_F(ThreadedWriteBehind, APartWrittenBufferKeepsTheRestInOrder) {
  const std::int64_t limits[] = {static_cast<std::int64_t>(kEarlier.size() + 100),
                                 static_cast<std::int64_t>(kPiece * 3 + 17)};
  for (bool behind : {false, true}) {
    for (std::int64_t cap : limits) {
      SCOPED_TRACE(std::string(behind ? "behind" : "synchronous") + ", limit " +
                   std::to_string(cap));
      const std::string path = Path("limited.txt");
      { std::ofstream(path, std::ios::binary) << kEarlier; }
      rlimit previous{};
      getrlimit(RLIMIT_FSIZE, &previous);
      auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit = previous;
      limit.rlim_cur = static_cast<rlim_t>(cap);
      const FileId file = OpenFile(path, OpenMode::kAppendText, kWholeReport);
      WriteInLargePieces(file, kPiece);
      if (behind) WriteBehindFile(file);
      setrlimit(RLIMIT_FSIZE, &limit);
      std::string written;
      int code = 0;
      for (int i = 0; i < kLines && code == 0; ++i) {
        written += LineNumber(i);
        code = FailureOf([&] { WriteFile(file, LineNumber(i)); });
      }
      if (code == 0) code = FailureOf([&] { FlushFile(file); });
      setrlimit(RLIMIT_FSIZE, &previous);
      std::signal(SIGXFSZ, previousHandler);
      EXPECT_EQ(code, kDiskFull);
      CloseFile(file);
      std::ifstream in(path, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      EXPECT_EQ(bytes.str(), kEarlier + written);
    }
  }
}

// The blocked signals of each writer thread of this process.
std::vector<std::string> WriterSignalMasks() {
  std::vector<std::string> masks;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return masks;
  while (dirent* entry = readdir(tasks)) {
    const std::string task = std::string("/proc/self/task/") + entry->d_name;
    std::string name;
    std::getline(std::ifstream(task + "/comm"), name);
    if (name != kWriterThreadName) continue;
    std::ifstream status(task + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("SigBlk:", 0) == 0) masks.push_back(line.substr(7));
  }
  closedir(tasks);
  return masks;
}

bool Blocks(const std::string& mask, int signo) {
  const unsigned long long bits = std::stoull(mask, nullptr, 16);
  return (bits >> (signo - 1) & 1) != 0;
}

// The writer starts only when a buffer fills, blocks every signal the program handles, and is
// gone once the file is closed, by any of the ways files close.
TEST_F(ThreadedWriteBehind, TheWriterBlocksSignalsAndEndsWithTheFile) {
  struct Closer {
    const char* name;
    void (*close)(FileId file);
  } closers[] = {
      {"CloseFile", [](FileId file) { CloseFile(file); }},
      {"CloseAllFiles", [](FileId) { CloseAllFiles(); }},
      {"CloseAllFilesQuietly", [](FileId) { CloseAllFilesQuietly(); }},
  };
  for (const Closer& closer : closers) {
    SCOPED_TRACE(closer.name);
    const FileId file = OpenFile(Path("report.txt"), OpenMode::kAppendText, kWholeReport);
    WriteInLargePieces(file, kPiece);
    WriteBehindFile(file);
    WriteFile(file, std::string(kPiece - 1, 'x'));
    EXPECT_TRUE(WriterSignalMasks().empty()) << "started for less than a buffer";
    WriteFile(file, "y");
    const std::vector<std::string> masks = WriterSignalMasks();
    ASSERT_EQ(masks.size(), 1u);
    for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ})
      EXPECT_TRUE(Blocks(masks[0], signo)) << signo;
    closer.close(file);
    EXPECT_TRUE(WriterSignalMasks().empty());
  }
}

// What is asked of the file while a write may be in flight sees every byte given so far, and a
// positioned write lands after the writer's bytes, not under them.
TEST_F(ThreadedWriteBehind, OperationsOnTheFileWaitForTheWriteInFlight) {
  const FileId file = OpenFile(Path("report.txt"), OpenMode::kAppendText, kWholeReport);
  WriteInLargePieces(file, kPiece);
  WriteBehindFile(file);
  std::string expected;
  for (int round = 0; round < 20; ++round) {
    const std::string bytes(kPiece + static_cast<std::size_t>(round),
                            static_cast<char>('a' + round));
    WriteFile(file, bytes);
    expected += bytes;
    switch (round % 4) {
      case 0:
        EXPECT_EQ(FileLength(file), static_cast<std::int64_t>(expected.size())) << round;
        break;
      case 1: {
        std::string back(expected.size(), '\0');
        back.resize(ReadFileAt(file, 0, back.data(), back.size()));
        EXPECT_EQ(back, expected) << round;
        break;
      }
      case 2:
        WriteFileAt(file, 0, "Z");
        expected[0] = 'Z';
        break;
      case 3:
        SyncFile(file);
        break;
    }
    EXPECT_EQ(WritePosition(file), static_cast<std::int64_t>(expected.size())) << round;
  }
  CloseFile(file);
  std::ifstream in(Path("report.txt"), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), expected);
}

}  // namespace
}  // namespace vintrel
