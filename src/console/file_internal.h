#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "console/file_layer.h"

// What the pieces of the file layer share: the counted system calls and the open-file table.

namespace vintrel {

// Counts one operation and returns the injected errno for it, or 0.
int BeginFileOperation();

// Runs one file operation: counts it, applies an injected fault, and retries on EINTR.
// Returns what the call returned; on -1, errno holds the reason.
template <typename Call>
long CountedCall(Call call) {
  int injected = BeginFileOperation();
  if (injected != 0 && injected != EINTR) {
    errno = injected;
    return -1;
  }
  long result;
  do {
    result = static_cast<long>(call());
  } while (result == -1 && errno == EINTR);
  return result;
}

// Lists a directory as one operation; returns 0 or the errno.
int ReadDirectoryEntries(const std::string& path, std::vector<std::string>& names);

// The code for a resolved path that does not exist: "file not found" when its directory exists,
// "path not found" when it does not.
int MissingFileCode(const std::string& resolvedPath);

[[noreturn]] void RaiseFileFailure(FileOp op, int error, bool isPrinter = false);

inline constexpr std::size_t kWriteBufferSize = 64 * 1024;
inline constexpr int kFileSlots = 32;

struct OpenSlot {
  bool inUse = false;
  int fd = -1;
  std::string path;  // resolved
  OpenMode mode = OpenMode::kRead;
  bool isPrinter = false;
  bool isStream = false;  // a pipe or device: written with write(), never positioned
  pid_t child = -1;       // the command behind a pipe
  std::string pending;    // buffered bytes, to land at pendingStart
  std::int64_t pendingStart = 0;
  std::int64_t writebackFrom = -1;  // written but not yet handed to the disk; -1: nothing
};

// A free slot of the table (67 when all are in use), and taking it once the file is open.
FileId FreeSlot();
OpenSlot& TakeSlot(FileId id);
OpenSlot& SlotOf(FileId file);  // 52 for an id that is not open

// Writes the buffered bytes; on a failure the bytes not yet written stay buffered.
void FlushSlot(OpenSlot& slot);

// OpenFile with the open(2) flags given instead of the mode's own.
FileId OpenWithFlags(std::string_view path, OpenMode mode, int flags);

// OpenPipe with another shell than /bin/sh (a test runs one that cannot be started).
FileId OpenPipeWithShell(const char* shell, std::string_view command);

}  // namespace vintrel
