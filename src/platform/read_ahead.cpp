#include "platform/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/errno_mapping.h"
#include "platform/file_internal.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/interrupt.h"
#include "platform/quiet_thread.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vintrel {

namespace {

enum Phase : int { kIdle, kAsked, kDone, kStop };

}  // namespace

struct ReadAheadState {
  // The read's life: kIdle -> kAsked (StartReadAhead) -> kDone (the helper) -> kIdle (collected
  // or dropped); kStop ends the helper. Both sides wait for the other by spinning first: a block
  // takes some tens of microseconds, and putting a thread to sleep and waking it costs as much
  // here. A side that waits longer sleeps on `changed`, and says so in its `sleeping` flag.
  std::atomic<int> phase{kIdle};
  std::atomic<bool> helperSleeping{false};
  std::atomic<bool> callerSleeping{false};
  std::mutex lock;
  std::condition_variable changed;
  std::thread thread;
  // The read asked for, set before kAsked; what it found, set before kDone.
  FileId file = kNoFile;
  int fd = -1;
  bool regularFile = false;
  ReadAheadJob job{0, nullptr};
  std::size_t size = 0;
  ReadAheadThen then;
  std::size_t got = 0;
  int error = 0;
};

namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Spins until `phase` is one of the two, for at most `spin`; then sleeps on the condition. A
// sleep with a `poll` wakes now and then to ask it, and ends early when it says so (a signal for
// the caller).
using Poll = std::optional<bool (*)()>;
int AwaitPhase(ReadAheadState& state, std::atomic<bool>& sleeping, int a, int b,
               std::chrono::microseconds spin, Poll poll = std::nullopt) {
  auto reached = [&] {
    const int now = state.phase.load(std::memory_order_acquire);
    return now == a || now == b;
  };
  const auto until = std::chrono::steady_clock::now() + spin;
  for (int i = 0;; ++i) {
    if (reached()) return state.phase.load(std::memory_order_acquire);
    if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until) break;
    Pause();
  }
  std::unique_lock<std::mutex> guard(state.lock);
  sleeping.store(true);
  while (!reached()) {
    if (!poll.has_value()) {
      state.changed.wait(guard);
      continue;
    }
    state.changed.wait_for(guard, std::chrono::milliseconds(5));
    if (!reached() && (*poll)()) break;
  }
  sleeping.store(false);
  return state.phase.load(std::memory_order_acquire);
}

// Wakes the other side if it went to sleep. Its flag is set before it looks at the phase for the
// last time, under the lock, so a change made before this look is never missed.
void Wake(ReadAheadState& state, const std::atomic<bool>& sleeping) {
  if (!sleeping.load()) return;
  std::lock_guard<std::mutex> guard(state.lock);
  state.changed.notify_all();
}

void SetPhase(ReadAheadState& state, int phase, const std::atomic<bool>& otherSleeping) {
  state.phase.store(phase);
  Wake(state, otherSleeping);
}

// The reads ReadFileAt makes, each counted (and failed when a test arms a fault for it).
void ReadInto(ReadAheadState& state) {
  std::size_t got = 0;
  int error = 0;
  while (got < state.size) {
    const int injected = BeginFileOperation();
    if (injected != 0 && injected != EINTR) {
      error = injected;
      break;
    }
    const ssize_t n =
        pread(state.fd, state.job.buffer + got, state.size - got, state.job.offset + got);
    if (n == -1 && errno == EINTR) continue;
    if (n == -1) {
      error = errno;
      break;
    }
    got += static_cast<std::size_t>(n);
    // A disk file's read comes back short only at its end, as no signal reaches this thread:
    // asking again would only find that end once more.
    if (n == 0 || (state.regularFile && got < state.size)) break;
  }
  state.got = got;
  state.error = error;
}

void Serve(ReadAheadState& state) {
  constexpr std::chrono::microseconds kHelperSpin{200};
  for (;;) {
    const int phase = AwaitPhase(state, state.helperSleeping, kAsked, kStop, kHelperSpin);
    if (phase == kStop) return;
    ReadInto(state);
    if (state.error == 0 && state.then.run != nullptr)
      state.then.run(state.job.buffer, state.got, state.then.context);
    SetPhase(state, kDone, state.callerSleeping);
  }
}

bool StartThread(ReadAheadState& state) {
  try {
    state.thread = StartQuietThread(Serve, std::ref(state));
  } catch (const std::system_error&) {
    return false;  // no thread to be had: the caller reads for itself
  }
  return true;
}

// The caller waits for a read from the page cache by spinning; one from the disk takes longer,
// and then it sleeps.
constexpr std::chrono::microseconds kCallerSpin{2000};

}  // namespace

ReadAhead::ReadAhead() = default;
ReadAhead::ReadAhead(ReadAhead&&) noexcept = default;

ReadAhead& ReadAhead::operator=(ReadAhead&& other) noexcept {
  if (this != &other) {
    ReadAhead gone(std::move(*this));
    state = std::move(other.state);
  }
  return *this;
}

ReadAhead::~ReadAhead() {
  if (!state) return;
  if (!state->thread.joinable()) {
    if (state->fd >= 0) close(state->fd);
    return;
  }
  // The helper finishes the read it is making, if any, and then sees the stop.
  AwaitPhase(*state, state->callerSleeping, kIdle, kDone, kCallerSpin);
  SetPhase(*state, kStop, state->helperSleeping);
  state->thread.join();
  if (state->fd >= 0) close(state->fd);
}

bool StartReadAhead(ReadAhead& ahead, FileId file, std::int64_t offset, char* buffer,
                    std::size_t size, ReadAheadThen then) {
  // Bytes still buffered belong to the file as this program sees it.
  FlushFile(file);
  const OpenSlot& slot = SlotOf(file);
  if (!ahead.state) ahead.state = std::make_unique<ReadAheadState>();
  ReadAheadState& state = *ahead.state;
  DropReadAhead(ahead);
  if (state.file != file || state.fd < 0) {
    // The helper reads through a descriptor of its own, so that closing the file (every file
    // closed by the menu or the error trap) never pulls one from under a read in flight.
    if (state.fd >= 0) close(state.fd);
    state.file = file;
    state.fd = fcntl(slot.fd, F_DUPFD_CLOEXEC, 0);
    if (state.fd < 0) return false;  // no descriptor to be had: the caller reads for itself
  }
  if (!state.thread.joinable() && !StartThread(state)) return false;
  state.regularFile = !slot.isStream;
  state.job = {offset, buffer};
  state.size = size;
  state.then = then;
  SetPhase(state, kAsked, state.helperSleeping);
  return true;
}

const ReadAheadJob* ReadAheadInFlight(const ReadAhead& ahead) {
  // The job is set by this thread only, before the helper is asked.
  if (!ahead.state || ahead.state->phase.load(std::memory_order_acquire) == kIdle) return nullptr;
  return &ahead.state->job;
}

std::size_t CollectReadAhead(ReadAhead& ahead) {
  ReadAheadState& state = *ahead.state;
  // A signal ends the wait at once through the trap, as it would end a read of this thread's
  // own; the read is dropped on the way out.
  AwaitPhase(state, state.callerSleeping, kDone, kDone, kCallerSpin,
             [] { return PendingSignal() != 0; });
  CheckInterrupt();
  const int error = state.error;
  const std::size_t got = state.got;
  state.phase.store(kIdle);
  // A file closed meanwhile (every file closed under a database) has nothing to show: its number
  // may belong to another file by now.
  const OpenSlot& slot = SlotOf(state.file);
  if (error != 0) RaiseFileFailure(FileOp::kRead, error, slot);
  return got;
}

void DropReadAhead(ReadAhead& ahead) {
  // Only this thread leaves kIdle: a look costs nothing for the many writes an import makes with
  // no read in flight.
  if (!ahead.state || ahead.state->phase.load(std::memory_order_acquire) == kIdle) return;
  ReadAheadState& state = *ahead.state;
  AwaitPhase(state, state.callerSleeping, kDone, kDone, kCallerSpin);
  state.phase.store(kIdle);
}

}  // namespace vintrel
