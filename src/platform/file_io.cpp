#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errno_mapping.h"
#include "platform/failure.h"
#include "platform/file_internal.h"
#include "platform/file_layer.h"
#include "platform/interrupt.h"

// Reading and writing open files. Writes collect in the slot's buffer; the buffer is written out
// when it fills, before any read or positioned write, and on flush, sync and close.

namespace vintrel {

// Writes all of `bytes` at `offset` (streams: where they stand); returns how many were written
// before a failure, with errno set, or all of them.
std::size_t WriteSlotAt(const OpenSlot& slot, std::int64_t offset, std::string_view bytes) {
  return WriteAllWith(bytes, [&](const char* data, std::size_t left, std::size_t done) {
    // A signal that cut a write short is not waited past: a pipe that takes nothing more would
    // block the next write for good.
    if (done > 0) CheckInterrupt();
    if (slot.isStream)
      return CountedCallOn(slot.path, FileOp::kWrite, -1,
                           [&] { return write(slot.fd, data, left); });
    const std::int64_t at = offset + static_cast<std::int64_t>(done);
    return CountedCallOn(slot.path, FileOp::kWrite, at,
                         [&] { return pwrite(slot.fd, data, left, at); });
  });
}

// `first` and then `second` at `offset` of a disk file, in one call while the file takes both;
// returns how many were written before a failure, with errno set, or all of them.
std::size_t WriteTwoAt(const OpenSlot& slot, std::int64_t offset, std::string_view first,
                       std::string_view second) {
  std::size_t done = 0;
  while (done < first.size()) {
    if (done > 0) CheckInterrupt();
    iovec pieces[2] = {{const_cast<char*>(first.data() + done), first.size() - done},
                       {const_cast<char*>(second.data()), second.size()}};
    const std::int64_t at = offset + static_cast<std::int64_t>(done);
    const long n = CountedCallOn(slot.path, FileOp::kWrite, at,
                                 [&] { return pwritev(slot.fd, pieces, 2, at); });
    if (n == -1) return done;
    if (n == 0) {
      errno = ENOSPC;
      return done;
    }
    done += static_cast<std::size_t>(n);
  }
  const std::size_t left = first.size() + second.size() - done;
  if (left == 0) return done;
  if (done > 0) CheckInterrupt();
  return done + WriteSlotAt(slot, offset + done, second.substr(second.size() - left));
}

namespace {

// Bytes a file collects before they are handed to the disk ahead of its sync.
constexpr std::int64_t kWritebackBytes = 4 << 20;

void RequireWritable(const OpenSlot& slot) {
  if (slot.mode == OpenMode::kRead) RaiseFailure(kBadFileMode);
}

}  // namespace

// A large import writes the archive and the database in full and then syncs both: handing every few
// megabytes written to the disk at once lets the disk work while the import goes on, so the sync
// at the end has little left to wait for. Only a hint: the sync still reports any failure.
void StartWritebackOf(int fd, std::int64_t& writebackFrom, std::int64_t from, std::int64_t to) {
  if (to <= from) return;
  if (writebackFrom < 0 || writebackFrom > from) writebackFrom = from;
  if (to - writebackFrom < kWritebackBytes) return;
  sync_file_range(fd, writebackFrom, to - writebackFrom, SYNC_FILE_RANGE_WRITE);
  writebackFrom = -1;
}

void StartWriteback(OpenSlot& slot, std::int64_t from, std::int64_t to) {
  if (!slot.isStream) StartWritebackOf(slot.fd, slot.writebackFrom, from, to);
}

void CutAtEndMark(OpenSlot& slot) {
  if (slot.cutAt < 0) return;
  // The end mark and the bytes behind it go before the first new byte lands. Looked for again:
  // another program appending to the same file may have cut it meanwhile.
  std::int64_t mark = AppendTextStart(slot);
  if (mark < StatusOf(slot).st_size) {
    if (CountedCallOn(slot.path, FileOp::kTruncate, -1, [&] { return ftruncate(slot.fd, mark); }) ==
        -1)
      RaiseFileFailure(FileOp::kTruncate, errno, slot);
  }
  slot.cutAt = -1;
  slot.pendingStart = mark;
}

namespace {

// Writes `bytes`, and `more` after them, where the buffered bytes land and moves that place past
// what was written; returns how many were written, with `error` set when that is not all.
std::size_t LandBytes(OpenSlot& slot, std::string_view bytes, std::string_view more, int& error) {
  CutAtEndMark(slot);
  std::size_t done = 0;
  try {
    done = more.empty() ? WriteSlotAt(slot, slot.pendingStart, bytes)
                        : WriteTwoAt(slot, slot.pendingStart, bytes, more);
  } catch (const Failure&) {
    // Interrupted by a signal: closing must not block on the same write again.
    slot.pending.size = 0;
    slot.abandoned = true;
    throw;
  }
  error = errno;
  StartWriteback(slot, slot.pendingStart, slot.pendingStart + static_cast<std::int64_t>(done));
  slot.pendingStart += done;
  return done;
}

}  // namespace

void FlushSlot(OpenSlot& slot) {
  if (slot.pending.size == 0) return;
  int error = 0;
  const std::size_t done = LandBytes(slot, KeptBytes(slot.pending), {}, error);
  DropFront(slot.pending, done);
  if (slot.pending.size != 0) RaiseFileFailure(FileOp::kWrite, error, slot);
}

void WriteFile(FileId file, std::string_view bytes) {
  OpenSlot& slot = SlotOf(file);
  RequireWritable(slot);
  if (slot.charset == PrinterCharset::kCp437) {
    AppendBytes(slot.pending, bytes);
  } else {
    AppendBytes(slot.pending, PrinterBytes(slot.charset, bytes));
  }
  if (slot.pending.size >= slot.pending.limit) FlushSlot(slot);
}

void WriteThrough(FileId file, std::string_view bytes) {
  OpenSlot& slot = SlotOf(file);
  RequireWritable(slot);
  if (slot.isStream || slot.charset != PrinterCharset::kCp437) {
    WriteFile(file, bytes);
    return;
  }
  // The buffered bytes and these go in one call.
  int error = 0;
  const std::size_t buffered = slot.pending.size;
  const std::size_t done = LandBytes(slot, KeptBytes(slot.pending), bytes, error);
  if (done == buffered + bytes.size()) {
    slot.pending.size = 0;
    return;
  }
  // As buffered writes would: what did not reach the file stays buffered.
  if (done < buffered) {
    DropFront(slot.pending, done);
    AppendBytes(slot.pending, bytes);
  } else {
    slot.pending.size = 0;
    AppendBytes(slot.pending, bytes.substr(done - buffered));
  }
  RaiseFileFailure(FileOp::kWrite, error, slot);
}

void WriteInLargePieces(FileId file, std::size_t bytes) {
  OpenSlot& slot = SlotOf(file);
  if (!slot.isStream && bytes > slot.pending.limit) slot.pending.limit = bytes;
}

WriteBuffer* DirectBufferOf(FileId file, std::size_t room) {
  OpenSlot& slot = SlotOf(file);
  if (slot.mode == OpenMode::kRead || slot.charset != PrinterCharset::kCp437) return nullptr;
  RoomAtEnd(slot.pending, room);
  slot.pending.owner = slot.id;
  return &slot.pending;
}

void WriteFullBuffer(FileId file) {
  OpenSlot& slot = SlotOf(file);
  if (slot.pending.size >= slot.pending.limit) FlushSlot(slot);
}

char* WriteRoom(FileId file, std::size_t size) {
  OpenSlot& slot = SlotOf(file);
  RequireWritable(slot);
  if (slot.pending.size + size > slot.pending.limit) FlushSlot(slot);
  slot.roomAt = slot.pending.size;
  return RoomAtEnd(slot.pending, size);
}

void KeepWritten(FileId file, std::size_t used) {
  OpenSlot& slot = SlotOf(file);
  slot.pending.size = slot.roomAt + used;
  if (slot.charset != PrinterCharset::kCp437) {
    // Bytes written in place are code page 437 like any other: a printer that wants another
    // character set gets them converted too.
    const std::string written(slot.pending.storage.data() + slot.roomAt, used);
    slot.pending.size = slot.roomAt;
    AppendBytes(slot.pending, PrinterBytes(slot.charset, written));
  }
  if (slot.pending.size >= slot.pending.limit) FlushSlot(slot);
}

void FlushFile(FileId file) {
  FlushSlot(SlotOf(file));
}

void SyncFile(FileId file) {
  BeforeBlocking();
  OpenSlot& slot = SlotOf(file);
  FlushSlot(slot);
  if (slot.child > 0) return;  // a pipe has nothing to sync
  if (CountedCallOn(slot.path, FileOp::kSync, -1, [&] { return fsync(slot.fd); }) == 0) {
    RecordSynced(slot.fd);
    return;
  }
  // A device (the printer port) cannot be synced; that is no failure.
  if (errno == EINVAL) return;
  RaiseFileFailure(FileOp::kSync, errno, slot);
}

void ReadSequentially(FileId file) {
  const OpenSlot& slot = SlotOf(file);
  if (!slot.isStream) posix_fadvise(slot.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

std::size_t ReadFileAt(FileId file, std::int64_t offset, char* buffer, std::size_t size) {
  OpenSlot& slot = SlotOf(file);
  if (slot.mode == OpenMode::kAppendDevice) RaiseFailure(kBadFileMode);
  // Simplest way to see bytes that are still buffered: write them out first.
  FlushSlot(slot);
  std::size_t got = 0;
  while (got < size) {
    const std::int64_t at = offset + static_cast<std::int64_t>(got);
    long n = CountedCallOn(slot.path, FileOp::kRead, at,
                           [&] { return pread(slot.fd, buffer + got, size - got, at); });
    if (n == -1) RaiseFileFailure(FileOp::kRead, errno, slot);
    if (n == 0) break;
    got += n;
  }
  return got;
}

void RaiseReadPastEnd(FileId file) {
  const OpenSlot& slot = SlotOf(file);
  RaiseFileFailure(FileOp::kRead, 0, slot.given, slot.path, slot.isPrinter, kInputPastEndOfFile);
}

void RaiseReadPastEnd(std::string_view given, std::string_view resolved) {
  RaiseFileFailure(FileOp::kRead, 0, given, resolved, false, kInputPastEndOfFile);
}

std::size_t ReadFileOn(FileId file, char* buffer, std::size_t size) {
  OpenSlot& slot = SlotOf(file);
  if (slot.mode == OpenMode::kAppendDevice) RaiseFailure(kBadFileMode);
  FlushSlot(slot);
  std::size_t got = 0;
  while (got < size) {
    long n = CountedCallOn(slot.path, FileOp::kRead, -1,
                           [&] { return read(slot.fd, buffer + got, size - got); });
    if (n == -1) RaiseFileFailure(FileOp::kRead, errno, slot);
    if (n == 0) break;
    got += n;
  }
  return got;
}

void WriteFileAt(FileId file, std::int64_t offset, std::string_view bytes) {
  OpenSlot& slot = SlotOf(file);
  RequireWritable(slot);
  FlushSlot(slot);
  // Appended text lands at the end whatever the offset; a positioned write (a roll-back putting
  // saved bytes back) is made with appending switched off for its length.
  bool appending = slot.mode == OpenMode::kAppendText;
  int flags = appending ? fcntl(slot.fd, F_GETFL) : 0;
  if (appending) fcntl(slot.fd, F_SETFL, flags & ~O_APPEND);
  std::size_t done = WriteSlotAt(slot, offset, bytes);
  int error = errno;
  if (appending) fcntl(slot.fd, F_SETFL, flags);
  if (done < bytes.size()) RaiseFileFailure(FileOp::kWrite, error, slot);
}

std::int64_t FileLength(FileId file) {
  OpenSlot& slot = SlotOf(file);
  FlushSlot(slot);
  return StatusOf(slot).st_size;
}

std::int64_t WritePosition(FileId file) {
  const OpenSlot& slot = SlotOf(file);
  return slot.pendingStart + static_cast<std::int64_t>(slot.pending.size);
}

void SetWritePosition(FileId file, std::int64_t position) {
  OpenSlot& slot = SlotOf(file);
  RequireWritable(slot);
  if (slot.isStream) RaiseFailure(kBadFileMode);
  FlushSlot(slot);
  slot.pendingStart = position;
}

void TruncateFile(FileId file, std::int64_t length) {
  OpenSlot& slot = SlotOf(file);
  RequireWritable(slot);
  FlushSlot(slot);
  if (CountedCallOn(slot.path, FileOp::kTruncate, -1, [&] { return ftruncate(slot.fd, length); }) ==
      -1)
    RaiseFileFailure(FileOp::kTruncate, errno, slot);
  if (slot.cutAt >= length) slot.cutAt = -1;
}

void DiscardBufferedWrites(FileId file) {
  OpenSlot& slot = SlotOf(file);
  slot.pending.size = 0;
}

std::size_t WriteAll(int fd, std::string_view bytes) {
  return WriteAllWith(bytes, [fd](const char* data, std::size_t left, std::size_t) {
    for (;;) {
      ssize_t n = write(fd, data, left);
      if (n != -1 || errno != EINTR) return static_cast<long>(n);
      // A signal ends the write (errno stays EINTR): a reader that takes nothing cannot hold
      // the program.
      if (PendingSignal() != 0) return -1L;
    }
  });
}

}  // namespace vintrel
