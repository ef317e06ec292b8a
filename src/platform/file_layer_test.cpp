#include "platform/file_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "platform/file_faults.h"
#include "platform/file_internal.h"
#include "platform/file_io.h"
#include "platform/interrupt.h"
#include "platform/path_resolution.h"
#include "platform/printer_pipe.h"
#include "testing/failure_capture.h"
#include "testing/test_temp_dir.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

using FileLayer = TempDirTest;

std::string ReadAll(FileId file) {
  std::string bytes(static_cast<std::size_t>(FileLength(file)), '\0');
  bytes.resize(ReadFileAt(file, 0, bytes.data(), bytes.size()));
  return bytes;
}

TEST_F(FileLayer, OpeningWhatIsMissing) {
  struct {
    const char* name;
    OpenMode mode;
    int code;
  } cases[] = {
      {"missing.txt", OpenMode::kRead, kFileNotFound},
      {"nodir\\missing.txt", OpenMode::kRead, kPathNotFound},
      {"nodir\\new.txt", OpenMode::kReadWrite, kPathNotFound},
      {"nodir\\download.old", OpenMode::kAppendText, kPathNotFound},
      {"nodir\\printer.txt", OpenMode::kAppendDevice, kDeviceUnavailable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureOf([&] { OpenFile(dir + "\\" + c.name, c.mode); }), c.code) << c.name;
    EXPECT_FALSE(fs::exists(Path("nodir"))) << c.name;
  }
}

TEST_F(FileLayer, ReadWriteCreatesAnEmptyFileWithTheUmask) {
  mode_t previous = umask(027);
  FileId file = OpenFile(Path("Talvex.dat"), OpenMode::kReadWrite);
  umask(previous);
  EXPECT_EQ(FileLength(file), 0);
  EXPECT_EQ(WritePosition(file), 0);
  CloseFile(file);
  EXPECT_EQ(fs::status(Path("Talvex.dat")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileLayer, AppendingTextStartsAtTheEndOrAtALateEndMark) {
  const std::string x50(50, 'x');
  struct {
    const char* name;
    std::string before;  // empty: no file
    std::string after;   // once "NEW" is written
  } cases[] = {
      {"missing file", "", "NEW"},
      {"no end mark", "abc", "abcNEW"},
      {"end mark last", "abc\x1a", "abcNEW"},
      // What stood behind the mark does not come back after the new text.
      {"mark 100 from the end", x50 + "\x1a" + std::string(99, 'y'), x50 + "NEW"},
      {"mark 128 from the end", x50 + "\x1a" + std::string(127, 'y'), x50 + "NEW"},
      {"mark 129 from the end", x50 + "\x1a" + std::string(128, 'y'),
       x50 + "\x1a" + std::string(128, 'y') + "NEW"},
      {"mark 200 from the end", x50 + "\x1a" + std::string(199, 'y'),
       x50 + "\x1a" + std::string(199, 'y') + "NEW"},
      {"two marks in the window", std::string(300, 'x') + "\x1a" + "aa\x1a" + "bb",
       std::string(300, 'x') + "NEW"},
      {"first mark before the window", x50 + "\x1a" + std::string(200, 'y') + "\x1a" + "zz",
       x50 + "\x1a" + std::string(200, 'y') + "NEW"},
  };
  for (const auto& c : cases) {
    fs::remove(Path("download.old"));
    fs::remove(Path("DOWNLOAD.OLD"));
    if (!c.before.empty()) WriteWholeFile(Path("download.old"), c.before);
    FileId file = OpenFile(Path("DOWNLOAD.OLD"), OpenMode::kAppendText);
    WriteFile(file, "NEW");
    CloseFile(file);
    EXPECT_EQ(ReadWholeFile(ResolvePath(Path("DOWNLOAD.OLD")).text), c.after) << c.name;
  }
  // Opened and closed without a write: the mark and what follows it stay.
  WriteWholeFile(Path("DOWNLOAD.OLD"), "abc\x1ajunk");
  CloseFile(OpenFile(Path("DOWNLOAD.OLD"), OpenMode::kAppendText));
  EXPECT_EQ(ReadWholeFile(Path("DOWNLOAD.OLD")), "abc\x1ajunk");
}

// Two programs appending to one file at once: each write lands at the end as it is then.
TEST_F(FileLayer, TwoAppendersKeepEachOthersText) {
  WriteWholeFile(Path("Talvex.txt"), "old\x1a");
  FileId first = OpenFile(Path("Talvex.txt"), OpenMode::kAppendText);
  FileId second = OpenFile(Path("Talvex.txt"), OpenMode::kAppendText);
  WriteFile(first, "one ");
  FlushFile(first);
  WriteFile(second, "two ");
  FlushFile(second);
  WriteFile(first, "three");
  CloseAllFiles();
  EXPECT_EQ(ReadWholeFile(Path("Talvex.txt")), "oldone two three");
}

TEST_F(FileLayer, BufferedBytesReachTheDiskOnFlushAndAreReadBack) {
  FileId file = OpenFile(Path("data"), OpenMode::kReadWrite);
  WriteFile(file, "hello ");
  WriteFile(file, "world");
  EXPECT_EQ(WritePosition(file), 11);
  EXPECT_EQ(fs::file_size(Path("data")), 0u);
  char bytes[32];
  ASSERT_EQ(ReadFileAt(file, 6, bytes, sizeof bytes), 5u);
  EXPECT_EQ(std::string(bytes, 5), "world");

  WriteFile(file, "!");
  EXPECT_EQ(FileLength(file), 12);
  SetWritePosition(file, 0);
  WriteFile(file, "J");
  WriteFileAt(file, 6, "W");
  EXPECT_EQ(ReadAll(file), "Jello World!");
  TruncateFile(file, 5);
  EXPECT_EQ(ReadAll(file), "Jello");
  SyncFile(file);
  CloseFile(file);
}

TEST_F(FileLayer, AFullBufferIsWrittenWithoutAFlush) {
  FileId file = OpenFile(Path("big"), OpenMode::kReadWrite);
  std::string chunk(1000, 'b');
  for (int i = 0; i < 70; ++i) WriteFile(file, chunk);
  EXPECT_GE(fs::file_size(Path("big")), 64u * 1024u);
  CloseFile(file);
  EXPECT_EQ(fs::file_size(Path("big")), 70000u);
}

// Bytes built where they are written: only the kept part of a room lands, in order with the
// bytes written around it, also when the room does not fit in what is left of the buffer.
TEST_F(FileLayer, OnlyTheKeptPartOfAWriteRoomIsWritten) {
  FileId file = OpenFile(Path("room"), OpenMode::kReadWrite);
  const std::string before(64 * 1024 - 10, 'a');  // the room of 80 does not fit behind it
  WriteFile(file, before);
  char* room = WriteRoom(file, 80);
  std::memcpy(room, "kept-dropped", 12);
  KeepWritten(file, 4);
  WriteRoom(file, 80);
  KeepWritten(file, 0);
  WriteFile(file, "z");
  CloseFile(file);
  EXPECT_EQ(ReadWholeFile(Path("room")), before + "kept" + "z");
}

// A file that takes a long listing collects a megabyte before it writes; others 64 KiB.
TEST_F(FileLayer, LargePiecesCollectAMegabyteBeforeTheyAreWritten) {
  for (bool large : {false, true}) {
    SCOPED_TRACE(large);
    FileId file = OpenFile(Path("pieces"), OpenMode::kReadWrite);
    if (large) WriteInLargePieces(file);
    const std::string chunk(1000, 'b');
    for (int i = 0; i < 70; ++i) WriteFile(file, chunk);
    if (large) {
      EXPECT_EQ(fs::file_size(Path("pieces")), 0u);
    } else {
      EXPECT_GE(fs::file_size(Path("pieces")), 64u * 1024u);
    }
    for (int i = 70; i < 1100; ++i) WriteFile(file, chunk);
    EXPECT_GE(fs::file_size(Path("pieces")), 1024u * 1024u);
    CloseFile(file);
    EXPECT_EQ(fs::file_size(Path("pieces")), 1100000u);
    fs::remove(Path("pieces"));
  }
}

// Bytes handed over from the caller's own buffer land after the buffered ones, in order, also where
// appended text first cuts an end mark; a pipe takes them as any write.
TEST_F(FileLayer, BytesWrittenThroughFollowTheBufferedOnes) {
  struct {
    const char* name;
    std::string before;  // empty: no file
    std::string buffered;
    std::string after;  // written once the bytes went through
    std::string file;
  } cases[] = {
      {"nothing buffered", "", "", "", "two"},
      {"between buffered bytes", "", "one ", " three", "one two three"},
      {"an end mark, nothing buffered", "abc\x1ajunk", "", "", "abctwo"},
      {"an end mark, bytes buffered", "abc\x1ajunk", "one ", " three", "abcone two three"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("DOWNLOAD.OLD"));
    if (!c.before.empty()) WriteWholeFile(Path("DOWNLOAD.OLD"), c.before);
    FileId file = OpenFile(Path("DOWNLOAD.OLD"), OpenMode::kAppendText);
    WriteInLargePieces(file);
    WriteFile(file, c.buffered);
    WriteThrough(file, "two");
    EXPECT_EQ(ReadWholeFile(Path("DOWNLOAD.OLD")),
              c.file.substr(0, c.file.size() - c.after.size()));
    WriteFile(file, c.after);
    CloseFile(file);
    EXPECT_EQ(ReadWholeFile(Path("DOWNLOAD.OLD")), c.file);
  }
  FileId pipe = OpenPipe("cat > " + Path("piped"));
  WriteFile(pipe, "one ");
  WriteThrough(pipe, "two");
  CloseFile(pipe);
  EXPECT_EQ(ReadWholeFile(Path("piped")), "one two");
}

// A write that fails keeps what did not land buffered, as a failed flush does.
TEST_F(FileLayer, AFailedWriteThroughKeepsItsBytesForTheNextFlush) {
  for (const std::string buffered : {"", "one "}) {
    SCOPED_TRACE(buffered);
    fs::remove(Path("data"));
    FileId file = OpenFile(Path("data"), OpenMode::kReadWrite);
    WriteFile(file, buffered);
    InjectFileFault(1, ENOSPC);
    EXPECT_EQ(FailureOf([&] { WriteThrough(file, "two"); }), kDiskFull);
    EXPECT_EQ(fs::file_size(Path("data")), 0u);
    FlushFile(file);
    CloseFile(file);
    EXPECT_EQ(ReadWholeFile(Path("data")), buffered + "two");
  }
}

TEST_F(FileLayer, WrongDirectionIsABadFileMode) {
  WriteWholeFile(Path("in.txt"), "text");
  FileId in = OpenFile(Path("in.txt"), OpenMode::kRead);
  EXPECT_EQ(FailureOf([&] { WriteFile(in, "x"); }), kBadFileMode);
  FileId out = OpenFile(Path("printer.txt"), OpenMode::kAppendDevice);
  char byte;
  EXPECT_EQ(FailureOf([&] { ReadFileAt(out, 0, &byte, 1); }), kBadFileMode);
  CloseAllFiles();
  EXPECT_EQ(ReadWholeFile(Path("in.txt")), "text");
}

TEST_F(FileLayer, PrinterFileIsAppended) {
  WriteWholeFile(Path("printer.txt"), "old\r\n");
  FileId file = OpenFile(Path("printer.txt"), OpenMode::kAppendDevice);
  EXPECT_EQ(WritePosition(file), 5);
  WriteFile(file, "new\r\n");
  SyncFile(file);
  CloseFile(file);
  EXPECT_EQ(ReadWholeFile(Path("printer.txt")), "old\r\nnew\r\n");
}

TEST_F(FileLayer, TheTableHoldsThirtyTwoFiles) {
  std::vector<FileId> files;
  for (int i = 0; i < 32; ++i)
    files.push_back(OpenFile(Path("f" + std::to_string(i)), OpenMode::kReadWrite));
  EXPECT_EQ(FailureOf([&] { OpenFile(Path("one-more"), OpenMode::kReadWrite); }), kTooManyFiles);
  EXPECT_FALSE(fs::exists(Path("one-more")));
  CloseFile(files[7]);
  FileId again = OpenFile(Path("one-more"), OpenMode::kReadWrite);
  // The place is used again, the id is not: a stray write through the old one is refused.
  EXPECT_NE(again, files[7]);
  EXPECT_EQ(FailureOf([&] { WriteFile(files[7], "stray"); }), kBadFileNameOrNumber);
  WriteFile(again, "kept");
  CloseAllFiles();
  EXPECT_EQ(ReadWholeFile(Path("one-more")), "kept");
  EXPECT_EQ(FailureOf([&] { CloseFile(files[0]); }), kBadFileNameOrNumber);
  EXPECT_EQ(FailureOf([&] { WriteFile(again, "stray"); }), kBadFileNameOrNumber);
  CloseFile(kNoFile);
}

TEST_F(FileLayer, CloseFreesTheSlotEvenWhenTheFlushFails) {
  FileId file = OpenFile(Path("data"), OpenMode::kReadWrite);
  WriteFile(file, "lost");
  InjectFileFault(1, ENOSPC);
  EXPECT_EQ(FailureOf([&] { CloseFile(file); }), kDiskFull);
  EXPECT_EQ(FailureOf([&] { CloseFile(file); }), kBadFileNameOrNumber);
}

TEST_F(FileLayer, CloseAllClosesEverythingThenRaisesTheFirstFailure) {
  FileId first = OpenFile(Path("first"), OpenMode::kReadWrite);
  FileId second = OpenFile(Path("second"), OpenMode::kReadWrite);
  WriteFile(first, "1");
  WriteFile(second, "2");
  InjectFileFault(1, EIO);  // the first file's write
  EXPECT_EQ(FailureOf([] { CloseAllFiles(); }), kDeviceIoError);
  EXPECT_EQ(ReadWholeFile(Path("second")), "2");
  EXPECT_EQ(FailureOf([&] { CloseFile(first); }), kBadFileNameOrNumber);
  EXPECT_EQ(FailureOf([&] { CloseFile(second); }), kBadFileNameOrNumber);
}

TEST_F(FileLayer, CloseAllQuietlyDropsFailures) {
  FileId file = OpenFile(Path("data"), OpenMode::kReadWrite);
  WriteFile(file, "x");
  InjectFileFault(1, ENOSPC);
  CloseAllFilesQuietly();
  EXPECT_EQ(FailureOf([&] { CloseFile(file); }), kBadFileNameOrNumber);
}

TEST_F(FileLayer, AFailedFlushKeepsItsBytesForTheNextOne) {
  FileId file = OpenFile(Path("data"), OpenMode::kReadWrite);
  WriteFile(file, "kept");
  InjectFileFault(1, ENOSPC);
  EXPECT_EQ(FailureOf([&] { FlushFile(file); }), kDiskFull);
  FlushFile(file);
  CloseFile(file);
  EXPECT_EQ(ReadWholeFile(Path("data")), "kept");
}

TEST_F(FileLayer, DiscardedBytesNeverReachTheFile) {
  WriteWholeFile(Path("data"), "0123");
  FileId file = OpenFile(Path("data"), OpenMode::kReadWrite);
  SetWritePosition(file, 4);
  WriteFile(file, "lost");
  InjectFileFault(1, ENOSPC);
  EXPECT_EQ(FailureOf([&] { FlushFile(file); }), kDiskFull);
  DiscardBufferedWrites(file);
  TruncateFile(file, 2);
  CloseFile(file);
  EXPECT_EQ(ReadWholeFile(Path("data")), "01");
}

// Every whole-text write goes through one loop: what each part takes adds up, a failed part stops
// it with its errno, and a part that takes nothing is a full medium, not a reason to try again.
TEST(WriteAll, PartsFailuresAndAWriteThatTakesNothing) {
  struct {
    const char* name;
    std::vector<long> parts;  // what each call would return; -1 fails with EIO
    std::size_t written;
    int error;  // 0: all written
    std::size_t calls;
  } cases[] = {
      {"in one", {6}, 6, 0, 1},
      {"in parts", {2, 3, 1}, 6, 0, 3},
      {"a failure", {2, -1, 4}, 2, EIO, 2},
      {"nothing taken", {4, 0, 2}, 4, ENOSPC, 2},
  };
  for (const auto& c : cases) {
    std::size_t call = 0;
    std::vector<std::size_t> offsets;
    errno = 0;
    std::size_t written = WriteAllWith("abcdef", [&](const char*, std::size_t, std::size_t done) {
      offsets.push_back(done);
      long n = c.parts.at(call++);
      if (n == -1) errno = EIO;
      return n;
    });
    EXPECT_EQ(written, c.written) << c.name;
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error) << c.name;
    }
    EXPECT_EQ(call, c.calls) << c.name << ": no call after the one that stops it";
    for (std::size_t i = 1; i < offsets.size(); ++i)
      EXPECT_GT(offsets[i], offsets[i - 1]) << c.name << ": each part goes on where the last ended";
  }
}

// A report waits for the one that holds the file, and goes on once it lets go; a signal ends
// the wait (128 + the signal) with the file unchanged. The holder here is another opening of the
// same file, which the lock tells apart as another report would be. The signal is sent again
// until the wait has ended, so that a busy machine, where it may arrive before the wait begins,
// tests the same.
TEST_F(FileLayer, AWholeReportWaitsForTheOtherAndASignalEndsTheWait) {
  InstallSignalHandlers();
  const std::string name = Path("report.txt");
  WriteWholeFile(name, "first\r\n\x1a");
  int holder = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const pthread_t waiting = pthread_self();
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    close(holder);
  });
  auto start = std::chrono::steady_clock::now();
  FileId report = OpenFile(name, OpenMode::kAppendText, kWholeReport);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  letGo.join();
  WriteFile(report, "second\r\n");
  CloseFile(report);
  EXPECT_EQ(ReadWholeFile(name), "first\r\nsecond\r\n");

  holder = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  std::atomic<bool> ended = false;
  std::thread signal([&] {
    while (!ended) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (!ended) pthread_kill(waiting, SIGTERM);
    }
  });
  EXPECT_EQ(FailureOf([&] { OpenFile(name, OpenMode::kAppendText, kWholeReport); }),
            kSignalBase + SIGTERM);
  ended = true;
  signal.join();
  FailureOf([] { CheckInterrupt(); });  // a signal sent as the wait ended
  close(holder);
  EXPECT_EQ(ReadWholeFile(name), "first\r\nsecond\r\n");
  std::signal(SIGTERM, SIG_DFL);
}

// A signal whose handler runs on another thread never interrupts the waiting flock, as one that
// lands just before the flock does not: the wait still ends with it within a tick, not at the
// end of the 30 s bound.
TEST_F(FileLayer, ASignalThatDoesNotInterruptTheWaitStillEndsItSoon) {
  InstallSignalHandlers();
  const std::string name = Path("report.txt");
  WriteWholeFile(name, "first\r\n\x1a");
  int holder = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  Platform().files.wholeReportWaitSeconds = 30;
  std::thread other([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pthread_kill(pthread_self(), SIGTERM);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FailureOf([&] { OpenFile(name, OpenMode::kAppendText, kWholeReport); }),
            kSignalBase + SIGTERM);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
      << "the signal waited for the end of the bound";
  other.join();
  close(holder);
  EXPECT_EQ(ReadWholeFile(name), "first\r\n\x1a") << "the file as it was";
  std::signal(SIGTERM, SIG_DFL);
}

TEST(WriteAll, ToADescriptor) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(WriteAll(ends[1], "line\n"), 5u);
  char got[8] = {};
  EXPECT_EQ(read(ends[0], got, sizeof got), 5);
  EXPECT_STREQ(got, "line\n");
  close(ends[0]);
  close(ends[1]);
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  errno = 0;
  EXPECT_EQ(WriteAll(full, "line\n"), 0u);
  EXPECT_EQ(errno, ENOSPC);
  close(full);
}

}  // namespace
}  // namespace vintrel
