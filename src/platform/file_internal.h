#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errno_mapping.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/interrupt.h"
#include "platform/printer_charset.h"

// What the pieces of the file layer share: the counted system calls and the open-file table.

namespace vintrel {

// Shows the screen before an operation that may take long (the hook SetBeforeBlocking set).
void BeforeBlocking();

// Counts one operation and returns the injected errno for it, or 0; the second also gives the
// fault aimed at operation `op` on the file at `path`, at `offset` (-1: no offset), when it is due.
int BeginFileOperation();
int BeginFileOperationOn(std::string_view path, FileOp op, std::int64_t offset);

// Runs one file operation: counts it, applies an injected fault, and retries on EINTR, but not
// when a signal is what interrupted it: then the program ends through the trap (a write to a
// printer that takes nothing would otherwise block it for good).
// Returns what the call returned; on -1, errno holds the reason.
template <typename Call>
long CallWithFault(int injected, Call call) {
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
template <typename Call>
long CountedCall(Call call) {
  return CallWithFault(BeginFileOperation(), call);
}
// The same for an operation a test may aim a fault at (AimFileFault).
template <typename Call>
long CountedCallOn(std::string_view path, FileOp op, std::int64_t offset, Call call) {
  return CallWithFault(BeginFileOperationOn(path, op, offset), call);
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

// The bytes the system gets for a name: a typed path resolved, a NativePath as it stands.
std::string SystemName(PathName path);
// The name as its caller gave it, in code page 437, for a diagnostic.
std::string GivenName(PathName path);

// Lists a directory as one operation; returns 0 or the errno.
int ReadDirectoryEntries(const std::string& path, std::vector<std::string>& names);

// The code for a resolved path that does not exist: "file not found" when its directory exists,
// "path not found" when it does not.
int MissingFileCode(const std::string& resolvedPath);

// The one way a failed call becomes a Failure: notes what failed on which name (for the
// diagnostic at the end) and raises `code`, or the errno's code when `code` is 0.
[[noreturn]] void RaiseFileFailure(FileOp op, int error, std::string_view given,
                                   std::string_view resolved, bool isPrinter = false, int code = 0);

inline constexpr int kFileSlots = 32;
// Room a buffer keeps past its limit, so that a line laid out in place always fits below it.
inline constexpr std::size_t kRoomBehindLimit = 256;

// The bytes kept in a write buffer, and the few ways they change.
inline std::string_view KeptBytes(const WriteBuffer& buffer) {
  return {buffer.storage.data(), buffer.size};
}
// Room for `bytes` more behind the kept ones (and never less than the buffer's limit).
inline char* RoomAtEnd(WriteBuffer& buffer, std::size_t bytes) {
  const std::size_t wanted = buffer.size + bytes;
  if (buffer.storage.size() < wanted) {
    std::size_t grown = buffer.storage.size() * 2;
    if (grown < buffer.limit + kRoomBehindLimit) grown = buffer.limit + kRoomBehindLimit;
    buffer.storage.resize(grown < wanted ? wanted : grown);
  }
  return buffer.storage.data() + buffer.size;
}
inline void AppendBytes(WriteBuffer& buffer, std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(RoomAtEnd(buffer, bytes.size()), bytes.data(), bytes.size());
  buffer.size += bytes.size();
}
inline void DropFront(WriteBuffer& buffer, std::size_t bytes) {
  if (bytes == 0) return;
  std::memmove(buffer.storage.data(), buffer.storage.data() + bytes, buffer.size - bytes);
  buffer.size -= bytes;
}
inline void PutFront(WriteBuffer& buffer, std::string_view bytes) {
  if (bytes.empty()) return;
  RoomAtEnd(buffer, bytes.size());
  char* data = buffer.storage.data();
  std::memmove(data + bytes.size(), data, buffer.size);
  std::memcpy(data, bytes.data(), bytes.size());
  buffer.size += bytes.size();
}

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
  WriteBuffer pending;     // buffered bytes, to land at pendingStart
  std::size_t roomAt = 0;  // where the room WriteRoom gave begins in `pending`
  bool regular = false;    // a regular file (known for appended text)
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
// Appended text: the end mark and what lies behind it cut off before the first byte is written.
void CutAtEndMark(OpenSlot& slot);
// Writes `bytes` at `offset` with the slot's own descriptor: how many went before a failure
// (errno set), or all. Counted like every file operation; interruptible between parts.
std::size_t WriteSlotAt(const OpenSlot& slot, std::int64_t offset, std::string_view bytes);
// The disk is asked to start on what was written in [from, to) once a few megabytes collect.
void StartWriteback(OpenSlot& slot, std::int64_t from, std::int64_t to);
// The same for a descriptor, `writebackFrom` being where its bytes not yet handed over begin.
void StartWritebackOf(int fd, std::int64_t& writebackFrom, std::int64_t from, std::int64_t to);

// Where appending text to an open file starts: its end, or the first Ctrl-Z in its last 128 bytes.
std::int64_t AppendTextStart(const OpenSlot& slot);

// OpenFile with the open(2) flags given instead of the mode's own.
FileId OpenWithFlags(PathName path, OpenMode mode, int flags, unsigned options = 0);

// 75 for a data file that is a link or no regular file: "<name> is a symbolic link".
[[noreturn]] void RefuseDataFile(std::string_view resolved, const char* what);
inline constexpr const char* kHardLinkText = "has more than one name (a hard link)";

// The power-loss record of the tests (see power_loss.h); these do nothing while it is off. Only
// syncs make anything durable, so creates, writes, cuts, renames and removes need no record.
bool PowerLossNameExists(const std::string& path);  // asked before an open that may create
void RecordOpened(const std::string& path, int fd, bool existed);
void RecordSynced(int fd);
void RecordDirectorySynced(const std::string& directory);
// A file's names (hard links), less the one the power-loss record keeps of it in its vault.
nlink_t NamesOf(const struct stat& status);

// OpenPipe with another shell than /bin/sh (a test runs one that cannot be started).
FileId OpenPipeWithShell(const char* shell, std::string_view command);

}  // namespace vintrel
