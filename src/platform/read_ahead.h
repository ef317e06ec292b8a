#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/file_layer.h"

// A positioned read of an open file made by a helper thread while the caller works on what the
// last read brought. A scan of the database then waits for the kernel's copy only where the copy
// is slower than the scan, instead of doing the two one after the other.
//
// The helper makes the same counted reads ReadFileAt would, with every signal blocked, so that
// signals still reach the main thread's check points. Its failure is raised in the caller's
// thread when the read is collected, through the error trap like any other.

namespace vintrel {

struct ReadAheadState;

struct ReadAhead {
  std::unique_ptr<ReadAheadState> state;  // the thread, started by the first read

  ReadAhead();
  ReadAhead(ReadAhead&&) noexcept;
  ReadAhead& operator=(ReadAhead&&) noexcept;
  ~ReadAhead();  // waits for a read in flight and ends the thread
};

// Work the helper does on the bytes once they are read, still ahead of the caller: run(bytes, got,
// context) after a read that did not fail. It must not throw, and it may touch only what the
// caller leaves alone until the read is collected.
struct ReadAheadThen {
  void (*run)(const char* bytes, std::size_t got, void* context) = nullptr;
  void* context = nullptr;
};

// Starts reading up to `size` bytes at `offset` of `file` into `buffer`, which the caller leaves
// alone until the read is collected or dropped. False, with nothing started, when no thread can
// be had: the caller then reads for itself.
bool StartReadAhead(ReadAhead& ahead, FileId file, std::int64_t offset, char* buffer,
                    std::size_t size, ReadAheadThen then = {});
// The read in flight or done and not yet collected, or null.
struct ReadAheadJob {
  std::int64_t offset;
  char* buffer;
};
const ReadAheadJob* ReadAheadInFlight(const ReadAhead& ahead);
// Waits for the read and returns how many bytes it got: fewer than asked only at the end of the
// file. A failed read is raised here as ReadFileAt would raise it.
std::size_t CollectReadAhead(ReadAhead& ahead);
// Waits for a read in flight, if any, and forgets it: before the file is written or closed.
void DropReadAhead(ReadAhead& ahead);

}  // namespace vintrel
