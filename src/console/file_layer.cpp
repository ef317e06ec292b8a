#include "console/file_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "console/failure.h"
#include "console/file_internal.h"

// The open-file table, opening and closing.

namespace vintrel {

namespace {

OpenSlot table[kFileSlots];

// How far back from the end of a text file an end-of-file mark is looked for when appending.
constexpr std::int64_t kEndMarkWindow = 128;

std::int64_t SizeOf(int fd, bool isPrinter, bool& regular) {
  struct stat status;
  if (CountedCall([&] { return fstat(fd, &status); }) == -1)
    RaiseFileFailure(FileOp::kStat, errno, isPrinter);
  regular = S_ISREG(status.st_mode);
  return status.st_size;
}

// Appending text starts at the end, or at the first Ctrl-Z within the last 128 bytes: that mark
// and whatever follows it are overwritten by the new text in place. Bytes beyond the new text are
// not cut off, so a mark followed by old bytes longer than the new text leaves those bytes.
std::int64_t AppendTextStart(int fd) {
  bool regular = false;
  std::int64_t length = SizeOf(fd, false, regular);
  std::int64_t tail = length < kEndMarkWindow ? length : kEndMarkWindow;
  if (tail == 0) return length;
  char bytes[kEndMarkWindow];
  std::int64_t got = 0;
  while (got < tail) {
    long n = CountedCall([&] { return pread(fd, bytes + got, tail - got, length - tail + got); });
    if (n == -1) RaiseFileFailure(FileOp::kRead, errno);
    if (n == 0) break;
    got += n;
  }
  for (std::int64_t i = 0; i < got; ++i)
    if (bytes[i] == 26) return length - tail + i;
  return length;
}

int FlagsFor(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadWrite:
    case OpenMode::kAppendText:
      return O_RDWR | O_CREAT;
    case OpenMode::kAppendDevice:
      return O_WRONLY | O_APPEND | O_CREAT;
  }
  return O_RDONLY;
}

// Closes a slot and frees it whatever happens; returns the FailureCode of the first failure, or 0.
int CloseSlot(OpenSlot& slot) {
  int code = 0;
  try {
    FlushSlot(slot);
  } catch (const Failure& failure) {
    code = failure.code;
  }
  // The descriptor is released even when close() fails or is interrupted (Linux), so close() is
  // never retried; an injected fault only changes what is reported.
  int injected = BeginFileOperation();
  int closed = close(slot.fd);
  int error = errno;
  if (injected != 0 && injected != EINTR) {
    closed = -1;
    error = injected;
  }
  if (closed == -1 && error != EINTR && code == 0)
    code = FailureCodeForErrno(FileOp::kClose, error, slot.isPrinter);
  if (slot.child > 0) {
    int status = 0;
    pid_t waited;
    do {
      waited = waitpid(slot.child, &status, 0);
    } while (waited == -1 && errno == EINTR);
    // A printer command that failed or was killed has not printed what it was given.
    bool ok = waited == slot.child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok && code == 0) code = kDeviceFault;
  }
  slot = OpenSlot{};
  return code;
}

}  // namespace

FileId FreeSlot() {
  for (FileId id = 0; id < kFileSlots; ++id)
    if (!table[id].inUse) return id;
  RaiseFailure(kTooManyFiles);
}

OpenSlot& TakeSlot(FileId id) {
  table[id] = OpenSlot{};
  table[id].inUse = true;
  return table[id];
}

OpenSlot& SlotOf(FileId file) {
  if (file < 0 || file >= kFileSlots || !table[file].inUse) RaiseFailure(kBadFileNameOrNumber);
  return table[file];
}

FileId OpenFile(std::string_view path, OpenMode mode) {
  return OpenWithFlags(path, mode, FlagsFor(mode));
}

FileId OpenWithFlags(std::string_view path, OpenMode mode, int flags) {
  bool isPrinter = mode == OpenMode::kAppendDevice;
  FileId id = FreeSlot();
  std::string resolved = ResolvePath(path);
  long fd = CountedCall([&] { return open(resolved.c_str(), flags | O_CLOEXEC, 0666); });
  if (fd == -1) {
    int error = errno;
    if (error == ENOENT && !isPrinter)
      RaiseFailure(mode == OpenMode::kRead ? MissingFileCode(resolved) : kPathNotFound);
    RaiseFileFailure(FileOp::kOpen, error, isPrinter);
  }
  OpenSlot& slot = TakeSlot(id);
  slot.fd = static_cast<int>(fd);
  slot.path = resolved;
  slot.mode = mode;
  slot.isPrinter = isPrinter;
  slot.isStream = isPrinter;
  try {
    if (mode == OpenMode::kAppendText) {
      slot.pendingStart = AppendTextStart(slot.fd);
    } else if (mode == OpenMode::kAppendDevice) {
      bool regular = false;
      std::int64_t length = SizeOf(slot.fd, true, regular);
      slot.pendingStart = regular ? length : 0;
    }
  } catch (const Failure&) {
    close(slot.fd);
    slot = OpenSlot{};
    throw;
  }
  return id;
}

void CloseFile(FileId file) {
  if (file == kNoFile) return;
  int code = CloseSlot(SlotOf(file));
  if (code != 0) RaiseFailure(code);
}

void CloseAllFiles() {
  int first = 0;
  for (OpenSlot& slot : table) {
    if (!slot.inUse) continue;
    int code = CloseSlot(slot);
    if (first == 0) first = code;
  }
  if (first != 0) RaiseFailure(first);
}

void CloseAllFilesQuietly() {
  for (OpenSlot& slot : table)
    if (slot.inUse) CloseSlot(slot);
}

}  // namespace vintrel
