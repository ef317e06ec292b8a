#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_layer.h"
#include "platform/interrupt.h"
#include "platform/printer_charset.h"

// What the pieces of the file layer share: the counted system calls and the open-file table.

namespace vintrel {

// Shows the screen before an operation that may take long (the hook SetBeforeBlocking set).
void BeforeBlocking();

// Counts one operation and returns the injected errno for it, or 0.
int BeginFileOperation();

// Runs one file operation: counts it, applies an injected fault, and retries on EINTR, but not
// when a signal is what interrupted it: then the program ends through the trap (a write to a
// printer that takes nothing would otherwise block it for good).
// Returns what the call returned; on -1, errno holds the reason.
template <typename Call>
long CountedCall(Call call) {
  int injected = BeginFileOperation();
  if (injected != 0 && injected != EINTR) {
    errno = injected;
    return -1;
  }
  long result;
  for (;;) {
    result = static_cast<long>(call());
    if (result != -1 || errno != EINTR) return result;
    CheckInterrupt();
  }
}

// The one loop that writes a whole text: writeSome(data, size, done) writes a part of what is
// left, `done` bytes in, and returns what write(2) returns. Returns how many were written: all,
// or fewer with errno set. A part that takes nothing ends it with ENOSPC instead of a spin.
template <typename WriteSome>
std::size_t WriteAllWith(std::string_view bytes, WriteSome writeSome) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    long n = writeSome(bytes.data() + done, bytes.size() - done, done);
    if (n == -1) return done;
    if (n == 0) {
      errno = ENOSPC;
      return done;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Lists a directory as one operation; returns 0 or the errno.
int ReadDirectoryEntries(const std::string& path, std::vector<std::string>& names);

// The code for a resolved path that does not exist: "file not found" when its directory exists,
// "path not found" when it does not.
int MissingFileCode(const std::string& resolvedPath);

// The one way a failed call becomes a Failure: notes what failed on which name (for the
// diagnostic at the end) and raises `code`, or the errno's code when `code` is 0.
[[noreturn]] void RaiseFileFailure(FileOp op, int error, std::string_view given,
                                   std::string_view resolved, bool isPrinter = false, int code = 0);

inline constexpr std::size_t kWriteBufferSize = 64 * 1024;
inline constexpr int kFileSlots = 32;

struct OpenSlot {
  bool inUse = false;
  FileId id = kNoFile;
  int fd = -1;
  std::string given;  // the name as the caller gave it (the command, for a pipe)
  std::string path;   // resolved
  OpenMode mode = OpenMode::kRead;
  bool isPrinter = false;
  bool isStream = false;   // a pipe or device: written with write(), never positioned
  pid_t child = -1;        // the command behind a pipe
  int errors = -1;         // where that command's standard error collects
  std::string pending;     // buffered bytes, to land at pendingStart
  std::size_t roomAt = 0;  // where the room WriteRoom gave begins in `pending`
  std::size_t bufferSize = kWriteBufferSize;
  std::int64_t pendingStart = 0;
  std::int64_t writebackFrom = -1;  // written but not yet handed to the disk; -1: nothing
  std::int64_t cutAt = -1;          // appended text: where the file is cut before the first write
  bool abandoned = false;  // a signal ended a write: the rest is not written, the child killed
  PrinterCharset charset = PrinterCharset::kCp437;  // the printer: what its bytes become
};

// A free place in the table (67 when all are in use), and taking it once the file is open; the
// slot's id is what the caller hands out.
int FreeSlot();
OpenSlot& TakeSlot(int index);
OpenSlot& SlotOf(FileId file);  // 52 for an id that is not open

[[noreturn]] void RaiseFileFailure(FileOp op, int error, const OpenSlot& slot);
// fstat of an open file, counted; a failure is raised.
struct stat StatusOf(const OpenSlot& slot);

// After the command behind a pipe has ended: notes its status and the last line of its errors.
void NoteCommandEnd(OpenSlot& slot, int waitStatus);

// Writes the buffered bytes; on a failure the bytes not yet written stay buffered.
void FlushSlot(OpenSlot& slot);

// Where appending text to an open file starts: its end, or the first Ctrl-Z in its last 128 bytes.
std::int64_t AppendTextStart(const OpenSlot& slot);

// OpenFile with the open(2) flags given instead of the mode's own.
FileId OpenWithFlags(std::string_view path, OpenMode mode, int flags, unsigned options = 0);

// 75 for a data file that is a link or no regular file: "<name> is a symbolic link".
[[noreturn]] void RefuseDataFile(std::string_view resolved, const char* what);

// The power-loss record of the tests (see power_loss.h); these do nothing while it is off. Only
// syncs make anything durable, so creates, writes, cuts, renames and removes need no record.
bool PowerLossNameExists(const std::string& path);  // asked before an open that may create
void RecordOpened(const std::string& path, int fd, bool existed);
void RecordSynced(int fd);
void RecordDirectorySynced(const std::string& directory);

// OpenPipe with another shell than /bin/sh (a test runs one that cannot be started).
FileId OpenPipeWithShell(const char* shell, std::string_view command);

}  // namespace vintrel
