#include "platform/file_layer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include "platform/errno_mapping.h"
#include "platform/failure.h"
#include "platform/file_internal.h"
#include "platform/interrupt.h"
#include "platform/path_resolution.h"
#include "platform/platform_state.h"

// The open-file table, opening and closing.

namespace vintrel {

namespace {

FileTable& Table() {
  return Platform().files;
}

constexpr int kGenerations = (1 << 30) / kFileSlots;

// How far back from the end of a text file an end-of-file mark is looked for when appending.
constexpr std::int64_t kEndMarkWindow = 128;

std::int64_t SizeOf(const OpenSlot& slot, bool& regular) {
  const struct stat status = StatusOf(slot);
  regular = S_ISREG(status.st_mode);
  return status.st_size;
}

// Appending text starts at the end, or at the first Ctrl-Z within the last 128 bytes. The mark
// and what follows it are cut off only when the first byte is written, so that a run that fails
// before it writes has changed nothing.
}  // namespace

std::int64_t AppendTextStart(const OpenSlot& slot) {
  bool regular = false;
  std::int64_t length = SizeOf(slot, regular);
  std::int64_t tail = length < kEndMarkWindow ? length : kEndMarkWindow;
  if (tail == 0) return length;
  char bytes[kEndMarkWindow];
  std::int64_t got = 0;
  while (got < tail) {
    long n =
        CountedCall([&] { return pread(slot.fd, bytes + got, tail - got, length - tail + got); });
    if (n == -1) RaiseFileFailure(FileOp::kRead, errno, slot);
    if (n == 0) break;
    got += n;
  }
  for (std::int64_t i = 0; i < got; ++i)
    if (bytes[i] == 26) return length - tail + i;
  return length;
}

namespace {

int FlagsFor(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadWrite:
    case OpenMode::kReadWriteOrRead:
      return O_RDWR | O_CREAT;
    case OpenMode::kAppendText:
      return O_RDWR | O_CREAT | O_APPEND;
    case OpenMode::kAppendDevice:
      return O_WRONLY | O_APPEND | O_CREAT;
    case OpenMode::kCreateNew:
    case OpenMode::kCreateNewReadable:
      return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    case OpenMode::kReadNoLink:
      return O_RDONLY | O_NOFOLLOW;
    case OpenMode::kReadWriteNoLink:
      return O_RDWR | O_NOFOLLOW;
  }
  return O_RDONLY;
}

// The printer command and everything its shell started (it leads a process group of its own).
void KillCommand(pid_t child) {
  if (kill(-child, SIGKILL) == -1) kill(child, SIGKILL);
}

// Waits for the command behind a pipe. A signal ends the wait: the command is killed, so that a
// printer command that never ends cannot hold the program. Returns its FailureCode, or 0.
int ReapChild(OpenSlot& slot) {
  if (slot.abandoned) KillCommand(slot.child);
  int status = 0;
  int signalCode = 0;
  pid_t waited;
  for (;;) {
    waited = waitpid(slot.child, &status, 0);
    if (waited != -1 || errno != EINTR) break;
    if (PendingSignal() == 0) continue;
    KillCommand(slot.child);
    try {
      CheckInterrupt();
    } catch (const Failure& failure) {
      signalCode = failure.code;
    }
  }
  if (signalCode != 0) return signalCode;
  NoteCommandEnd(slot, waited == slot.child ? status : -1);
  // A printer command that failed or was killed has not printed what it was given.
  bool ok = waited == slot.child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return ok ? 0 : kDeviceFault;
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
    int reaped = ReapChild(slot);
    if (code == 0) code = reaped;
  }
  slot = OpenSlot{};
  return code;
}

}  // namespace

int FreeSlot() {
  for (int index = 0; index < kFileSlots; ++index)
    if (!Table().slots[index].inUse) return index;
  RaiseFailure(kTooManyFiles);
}

OpenSlot& TakeSlot(int index) {
  FileTable& table = Table();
  table.openings = (table.openings + 1) % kGenerations;
  OpenSlot& slot = table.slots[index];
  slot = OpenSlot{};
  slot.inUse = true;
  slot.id = table.openings * kFileSlots + index;
  return slot;
}

OpenSlot& SlotOf(FileId file) {
  if (file < 0) RaiseFailure(kBadFileNameOrNumber);
  OpenSlot& slot = Table().slots[file % kFileSlots];
  if (!slot.inUse || slot.id != file) RaiseFailure(kBadFileNameOrNumber);
  return slot;
}

struct stat StatusOf(const OpenSlot& slot) {
  struct stat status;
  if (CountedCall([&] { return fstat(slot.fd, &status); }) == -1)
    RaiseFileFailure(FileOp::kStat, errno, slot);
  return status;
}

FileIdentity IdentityOf(FileId file) {
  const struct stat status = StatusOf(SlotOf(file));
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

bool WrittenOnlyByUs(FileId file) {
  const struct stat status = StatusOf(SlotOf(file));
  bool owner = status.st_uid == geteuid() || status.st_uid == 0;
  return owner && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

FileId OpenFile(PathName path, OpenMode mode, unsigned options) {
  return OpenWithFlags(path, mode, FlagsFor(mode), options);
}

namespace {

bool IsDataFileMode(OpenMode mode) {
  return mode == OpenMode::kCreateNew || mode == OpenMode::kReadNoLink ||
         mode == OpenMode::kReadWriteNoLink;
}

// A data file was opened without waiting: it must be a regular file, which then reads and writes
// as usual (for a regular file the flag changes nothing, but it is not left on).
void RequireRegular(OpenSlot& slot, unsigned options) {
  const struct stat status = StatusOf(slot);
  if (!S_ISREG(status.st_mode)) RefuseDataFile(slot.path, "is not a regular file");
  if ((options & kBoardFile) != 0 && NamesOf(status) > 1) RefuseDataFile(slot.path, kHardLinkText);
  int flags = fcntl(slot.fd, F_GETFL);
  if (flags != -1) fcntl(slot.fd, F_SETFL, flags & ~O_NONBLOCK);
}

extern "C" void EndLockWait(int) {}

// SIGALRM ends a blocked flock for as long as this lives, and is put back as it was after.
struct LockWaitAlarm {
  struct sigaction old {};
  LockWaitAlarm() {
    struct sigaction action {};
    action.sa_handler = EndLockWait;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the flock returns
    sigaction(SIGALRM, &action, &old);
  }
  ~LockWaitAlarm() {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old, nullptr);
  }
};

// The exclusive lock of `fd`, waited for until `seconds` have passed: 0, ETIMEDOUT or the errno
// of the failed flock. The wait is the flock itself, ended by a timer; a signal of the
// operator's ends it through the trap. The timer ticks at least every quarter second, so a
// signal that lands between the check and the flock still ends the wait within that tick.
int WaitForWholeLock(int fd, int seconds) {
  LockWaitAlarm alarm;
  // A signal noted just before the wait would not interrupt it: it ends the wait all the same.
  CheckInterrupt();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  constexpr std::chrono::microseconds kTick{250000};
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    left = std::min(left, kTick);
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(left.count() / 1000000);
    timer.it_value.tv_usec = static_cast<suseconds_t>(left.count() % 1000000);
    setitimer(ITIMER_REAL, &timer, nullptr);
    if (flock(fd, LOCK_EX) == 0) return 0;
    if (errno != EINTR) return errno;
    CheckInterrupt();
  }
}

// Waits for every other report writing to the file to finish, but not for good: whoever may read
// the file may lock it. The wait says on standard error what it waits for, and ends with 75 after
// wholeReportWaitSeconds; a signal ends it sooner.
void LockWhole(OpenSlot& slot) {
  bool regular = false;
  SizeOf(slot, regular);
  if (!regular) return;
  if (CountedCall([&] { return flock(slot.fd, LOCK_EX | LOCK_NB); }) == 0) return;
  if (errno != EWOULDBLOCK) RaiseFileFailure(FileOp::kOpen, errno, slot);
  const int seconds = Table().wholeReportWaitSeconds;
  WriteAll(STDERR_FILENO, "vintrel: waiting for " + slot.path +
                              ", which another program holds locked (at most " +
                              std::to_string(seconds) + " seconds)\n");
  const int error = WaitForWholeLock(slot.fd, seconds);
  if (error == ETIMEDOUT)
    RefuseDataFile(slot.path, "stayed locked by another program: the report was not written");
  if (error != 0) RaiseFileFailure(FileOp::kOpen, error, slot);
}

}  // namespace

FileId OpenWithFlags(PathName path, OpenMode mode, int flags, unsigned options) {
  BeforeBlocking();
  bool isPrinter = mode == OpenMode::kAppendDevice;
  const bool data = (options & (kDataFile | kBoardFile)) != 0 || IsDataFileMode(mode);
  const bool regularOnly = data || (options & kRegularFile) != 0;
  if (data) flags |= O_NOFOLLOW;
  if (regularOnly) flags |= O_NONBLOCK;
  int index = FreeSlot();
  std::string resolved = SystemName(path);
  bool existed = PowerLossNameExists(resolved);
  const mode_t permissions = mode == OpenMode::kCreateNew ? 0600 : 0666;
  long fd = CountedCallOn(resolved, FileOp::kOpen, -1,
                          [&] { return open(resolved.c_str(), flags | O_CLOEXEC, permissions); });
  if (fd == -1 && mode == OpenMode::kReadWriteOrRead && (errno == EACCES || errno == EROFS)) {
    // An account that may only read the file: it is read. One that is missing stays the first
    // error, as it could not be created either.
    const int first = errno;
    const int reading = (flags & ~(O_ACCMODE | O_CREAT)) | O_RDONLY | O_CLOEXEC;
    fd =
        CountedCallOn(resolved, FileOp::kOpen, -1, [&] { return open(resolved.c_str(), reading); });
    if (fd == -1 && errno == ENOENT) errno = first;
  }
  if (fd == -1) {
    int error = errno;
    int code = 0;
    struct stat status;
    if (regularOnly && (error == ELOOP || error == ENXIO) &&
        lstat(resolved.c_str(), &status) == 0) {
      if (S_ISLNK(status.st_mode)) RefuseDataFile(resolved, "is a symbolic link");
      if (!S_ISREG(status.st_mode)) RefuseDataFile(resolved, "is not a regular file");
    }
    if (error == ENOENT && !isPrinter)
      code = mode == OpenMode::kRead || mode == OpenMode::kReadNoLink ? MissingFileCode(resolved)
                                                                      : kPathNotFound;
    RaiseFileFailure(FileOp::kOpen, error, GivenName(path), resolved, isPrinter, code);
  }
  RecordOpened(resolved, static_cast<int>(fd), existed);
  OpenSlot& slot = TakeSlot(index);
  slot.fd = static_cast<int>(fd);
  slot.given = GivenName(path);
  slot.path = resolved;
  slot.mode = mode;
  slot.isPrinter = isPrinter;
  slot.isStream = isPrinter;
  try {
    // A file created here is a regular one.
    if (regularOnly && mode != OpenMode::kCreateNew) RequireRegular(slot, options);
    // Under the lock before the end mark is looked for: the mark and the cut belong to this
    // report alone.
    if ((options & kWholeReport) != 0) LockWhole(slot);
    if (mode == OpenMode::kAppendText) {
      slot.pendingStart = AppendTextStart(slot);
      if (SizeOf(slot, slot.regular) > slot.pendingStart) slot.cutAt = slot.pendingStart;
    } else if (mode == OpenMode::kAppendDevice) {
      bool regular = false;
      std::int64_t length = SizeOf(slot, regular);
      slot.pendingStart = regular ? length : 0;
    }
  } catch (const Failure&) {
    close(slot.fd);
    slot = OpenSlot{};
    throw;
  }
  return slot.id;
}

FileId OpenStandardOutput() {
  int index = FreeSlot();
  long fd = CountedCall([] { return fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3); });
  if (fd == -1) RaiseFileFailure(FileOp::kOpen, errno, "standard output", "");
  OpenSlot& slot = TakeSlot(index);
  slot.fd = static_cast<int>(fd);
  slot.given = "standard output";
  slot.mode = OpenMode::kAppendDevice;
  slot.isStream = true;
  return slot.id;
}

void CloseFile(FileId file) {
  if (file == kNoFile) return;
  int code = CloseSlot(SlotOf(file));
  if (code != 0) RaiseFailure(code);
}

void CloseAllFiles() {
  int first = 0;
  for (OpenSlot& slot : Table().slots) {
    if (!slot.inUse) continue;
    int code = CloseSlot(slot);
    if (first == 0) first = code;
  }
  if (first != 0) RaiseFailure(first);
}

void CloseAllFilesQuietly() {
  for (OpenSlot& slot : Table().slots)
    if (slot.inUse) CloseSlot(slot);
}

void SetBeforeBlocking(std::function<void()> hook) {
  Table().beforeBlocking = std::move(hook);
}

void BeforeBlocking() {
  if (Table().beforeBlocking) Table().beforeBlocking();
}

int OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open by now, so open() returns exactly this one.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened == -1) return FailureCodeForErrno(FileOp::kOpen, errno);
  }
  return 0;
}

}  // namespace vintrel
