#include "platform/read_ahead.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/file_faults.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "testing/disk_errors.h"
#include "testing/failure_capture.h"
#include "testing/test_temp_dir.h"

// The helper thread's reads, as a scan uses them: one read in flight while the caller works on
// the last. Named Threaded* so that the ThreadSanitizer build runs them.

namespace vintrel {
namespace {

using ThreadedReadAhead = TempDirTest;

constexpr std::size_t kPiece = 4096;

std::string Pieces(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += std::string(kPiece, static_cast<char>('A' + i % 26));
  return bytes;
}

// Every piece read ahead into two buffers in turn holds the file's bytes at its offset, and the
// pieces at the end hold what is left: part of a piece, then nothing.
TEST_F(ThreadedReadAhead, EachPieceReadAheadHoldsTheFileAtItsOffset) {
  const std::string content = Pieces(200) + "tail";
  const std::string path = dir + "/DATA";
  WriteWholeFile(path, content);
  const FileId file = OpenFile(path, OpenMode::kRead);
  ReadAhead ahead;
  std::vector<char> buffers[2] = {std::vector<char>(kPiece), std::vector<char>(kPiece)};
  std::size_t offset = 0;
  ASSERT_TRUE(StartReadAhead(ahead, file, 0, buffers[0].data(), kPiece));
  for (int k = 0;; ++k) {
    const ReadAheadJob* job = ReadAheadInFlight(ahead);
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(job->offset, static_cast<std::int64_t>(offset));
    char* buffer = job->buffer;
    const std::size_t got = CollectReadAhead(ahead);
    EXPECT_EQ(ReadAheadInFlight(ahead), nullptr);
    const std::string expected = content.substr(std::min(offset, content.size()), kPiece);
    ASSERT_EQ(std::string(buffer, got), expected) << "piece " << k;
    if (got == 0) break;
    offset += kPiece;
    ASSERT_TRUE(StartReadAhead(ahead, file, static_cast<std::int64_t>(offset),
                               buffers[(k + 1) % 2].data(), kPiece));
  }
  EXPECT_EQ(offset, 201 * kPiece);
  CloseFile(file);
}

// A failed read is raised where it is collected, in the caller's thread, with the code the same
// read of the caller's own would have given.
TEST_F(ThreadedReadAhead, AFailedReadIsRaisedWithTheCodeOfTheCallersOwnRead) {
  const std::string path = dir + "/DATA";
  WriteWholeFile(path, Pieces(4));
  const FileId file = OpenFile(path, OpenMode::kRead);
  std::vector<char> buffer(kPiece);
  for (const DiskError& disk : kDiskErrors) {
    SCOPED_TRACE(disk.error);
    InjectFileFault(1, disk.error);
    const int own = FailureOf([&] { ReadFileAt(file, 0, buffer.data(), kPiece); });
    ReadAhead ahead;
    InjectFileFault(1, disk.error);
    ASSERT_TRUE(StartReadAhead(ahead, file, kPiece, buffer.data(), kPiece));
    EXPECT_EQ(FailureOf([&] { CollectReadAhead(ahead); }), own);
    EXPECT_NE(own, 0);
    InjectFileFault(0, 0);
    // The helper goes on serving after a failure.
    ASSERT_TRUE(StartReadAhead(ahead, file, kPiece, buffer.data(), kPiece));
    EXPECT_EQ(CollectReadAhead(ahead), kPiece);
  }
  CloseFile(file);
}

// A read that is dropped, or left in flight when its owner goes (a scan ended by a failure), is
// waited for and forgotten: the next read is the one asked for.
TEST_F(ThreadedReadAhead, DroppedAndAbandonedReadsEndWithTheirOwner) {
  const std::string content = Pieces(64);
  const std::string path = dir + "/DATA";
  WriteWholeFile(path, content);
  const FileId file = OpenFile(path, OpenMode::kRead);
  std::vector<char> first(kPiece), second(kPiece);
  for (int round = 0; round < 50; ++round) {
    ReadAhead ahead;
    ASSERT_TRUE(StartReadAhead(ahead, file, 0, first.data(), kPiece));
    DropReadAhead(ahead);
    EXPECT_EQ(ReadAheadInFlight(ahead), nullptr);
    const std::int64_t at = static_cast<std::int64_t>((round % 64) * kPiece);
    ASSERT_TRUE(StartReadAhead(ahead, file, at, second.data(), kPiece));
    ASSERT_EQ(CollectReadAhead(ahead), kPiece);
    ASSERT_EQ(std::string(second.data(), kPiece),
              content.substr(static_cast<std::size_t>(at), kPiece));
    ASSERT_TRUE(StartReadAhead(ahead, file, at, first.data(), kPiece));
    // `ahead` goes with its read in flight.
  }
  CloseFile(file);
}

}  // namespace
}  // namespace vintrel
