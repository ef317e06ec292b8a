#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/errno_mapping.h"
#include "platform/file_internal.h"
#include "platform/file_io.h"
#include "platform/interrupt.h"
#include "platform/quiet_thread.h"

// Write-behind: a report file's full buffer is written by a thread of its own while the report
// fills the next one. Two buffers take turns; the thread writes one at a time and touches nothing
// of the program but its buffer and the descriptor. What its write came to (how many bytes, which
// errno) is taken up by the main thread, which raises a failure as the synchronous path does.

namespace vintrel {

struct WriterThread {
  int fd = -1;
  std::mutex mutex;
  std::condition_variable wake;   // a buffer to write, or the end
  std::condition_variable ended;  // the write in flight is over
  WriteBuffer bytes;              // the buffer in flight; the thread's own while `busy`
  std::int64_t start = 0;         // where it lands
  bool busy = false;
  bool finished = false;  // a write is over and its outcome not yet taken up
  bool stop = false;
  std::size_t written = 0;
  int error = 0;
  std::int64_t writebackFrom = -1;  // the thread's own: written, not yet handed to the disk
  std::thread thread;

  ~WriterThread() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake.notify_one();
    if (thread.joinable()) thread.join();
  }
};

namespace {

// How often a wait for the writer looks for a signal that arrived meanwhile.
constexpr auto kSignalLook = std::chrono::milliseconds(10);

// One piece as the synchronous path writes it: counted, with any injected fault; EINTR cannot come
// (the thread blocks every signal), and an injected one is no fault.
long WritePiece(int fd, const char* data, std::size_t left, std::int64_t at) {
  int injected = BeginFileOperation();
  if (injected != 0 && injected != EINTR) {
    errno = injected;
    return -1;
  }
  for (;;) {
    long n = static_cast<long>(pwrite(fd, data, left, at));
    if (n != -1 || errno != EINTR) return n;
  }
}

void WriterLoop(WriterThread& writer) {
  std::unique_lock<std::mutex> lock(writer.mutex);
  for (;;) {
    writer.wake.wait(lock, [&] { return writer.busy || writer.stop; });
    if (!writer.busy) return;
    const std::string_view bytes = KeptBytes(writer.bytes);
    const std::int64_t start = writer.start;
    lock.unlock();
    const std::size_t written =
        WriteAllWith(bytes, [&](const char* data, std::size_t left, std::size_t done) {
          return WritePiece(writer.fd, data, left, start + static_cast<std::int64_t>(done));
        });
    const int error = written < bytes.size() ? errno : 0;
    // The hint to start on the disk, here too, so that its cost stays off the report's thread.
    StartWritebackOf(writer.fd, writer.writebackFrom, start,
                     start + static_cast<std::int64_t>(written));
    lock.lock();
    writer.written = written;
    writer.error = error;
    writer.busy = false;
    writer.finished = true;
    writer.ended.notify_one();
  }
}

// Started with every signal blocked, which it keeps: a signal is the main thread's to notice.
std::shared_ptr<WriterThread> StartWriter(int fd, std::size_t limit) {
  auto writer = std::make_shared<WriterThread>();
  writer->fd = fd;
  writer->bytes.limit = limit;
  writer->thread = StartQuietThread(WriterLoop, std::ref(*writer));
  // Named, so that a look at the process's threads tells it from the others.
  pthread_setname_np(writer->thread.native_handle(), kWriterThreadName);
  return writer;
}

// Waits until no write is in flight. With `interruptible`, a signal ends the wait as it ends a
// blocking write: the buffered bytes are given up and the signal raised; the write goes on, and
// closing the file waits for it.
void WaitForWriter(OpenSlot& slot, std::unique_lock<std::mutex>& lock, bool interruptible) {
  WriterThread& writer = *slot.writer;
  while (writer.busy) {
    if (writer.ended.wait_for(lock, kSignalLook) != std::cv_status::timeout) continue;
    if (!interruptible || PendingSignal() == 0) continue;
    lock.unlock();
    slot.pending.size = 0;
    slot.abandoned = true;
    CheckInterrupt();
    lock.lock();
  }
}

}  // namespace

void AwaitWriteBehind(OpenSlot& slot) {
  if (!slot.writer) return;
  WriterThread& writer = *slot.writer;
  std::unique_lock<std::mutex> lock(writer.mutex);
  WaitForWriter(slot, lock, true);
  if (!writer.finished) return;
  writer.finished = false;
  const std::size_t written = writer.written;
  const std::int64_t start = writer.start;
  if (written == writer.bytes.size) {
    writer.bytes.size = 0;
    return;
  }
  // As the synchronous path leaves it: what was not written comes first, then what came since.
  PutFront(slot.pending, KeptBytes(writer.bytes).substr(written));
  slot.pendingStart = start + static_cast<std::int64_t>(written);
  writer.bytes.size = 0;
  const int error = writer.error;
  lock.unlock();
  RaiseFileFailure(FileOp::kWrite, error, slot);
}

void HandOffBuffer(OpenSlot& slot) {
  AwaitWriteBehind(slot);
  CutAtEndMark(slot);
  if (!slot.writer) slot.writer = StartWriter(slot.fd, slot.pending.limit);
  WriterThread& writer = *slot.writer;
  const std::size_t size = slot.pending.size;
  {
    std::lock_guard<std::mutex> lock(writer.mutex);
    std::swap(writer.bytes.storage, slot.pending.storage);
    writer.bytes.size = size;
    writer.start = slot.pendingStart;
    writer.busy = true;
  }
  writer.wake.notify_one();
  slot.pending.size = 0;
  slot.pendingStart += static_cast<std::int64_t>(size);
  RoomAtEnd(slot.pending, slot.pending.limit + kRoomBehindLimit);
}

void ForgetWriteBehind(OpenSlot& slot) {
  if (!slot.writer) return;
  WriterThread& writer = *slot.writer;
  std::unique_lock<std::mutex> lock(writer.mutex);
  WaitForWriter(slot, lock, false);
  writer.finished = false;
  writer.bytes.size = 0;
}

void StopWriteBehind(OpenSlot& slot) {
  slot.writer.reset();
}

}  // namespace vintrel
