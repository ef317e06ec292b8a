#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/failure.h"
#include "platform/file_internal.h"

// Reading a file through a mapped window. A scan then tests the records where the kernel keeps
// them instead of having them copied into a buffer first, a third of a scan's time.
//
// Another program may cut the file while it is mapped (a failed import putting the database back):
// touching a page past the new end raises SIGBUS. The handler puts zero pages in place of the
// rest of that window, so the scan reads zeros there, and the next window, mapped from the file's
// new length, ends the scan where the file ends. The windows are kept in a small table the handler
// can read: a signal handler has nothing passed to it.

namespace vintrel {

namespace {

struct GuardedRange {
  std::atomic<std::uintptr_t> from{0};
  std::atomic<std::uintptr_t> until{0};
};
constexpr int kGuardedRanges = 8;
GuardedRange guarded[kGuardedRanges];
struct sigaction formerBusAction {};

void ReplaceWithZeros(std::uintptr_t from, std::uintptr_t until) {
  mmap(reinterpret_cast<void*>(from), until - from, PROT_READ,
       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
}

void OnBusError(int signo, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (GuardedRange& range : guarded) {
    const std::uintptr_t from = range.from.load(std::memory_order_acquire);
    const std::uintptr_t until = range.until.load(std::memory_order_acquire);
    if (from != 0 && at >= from && at < until) {
      // The access is made again on return and finds the zero page.
      ReplaceWithZeros(at & ~(page - 1), until);
      return;
    }
  }
  // Not a window of ours: what would have happened without this handler.
  if ((formerBusAction.sa_flags & SA_SIGINFO) != 0 && formerBusAction.sa_sigaction != nullptr) {
    formerBusAction.sa_sigaction(signo, info, context);
    return;
  }
  if (formerBusAction.sa_handler != SIG_DFL && formerBusAction.sa_handler != SIG_IGN &&
      formerBusAction.sa_handler != nullptr) {
    formerBusAction.sa_handler(signo);
    return;
  }
  signal(SIGBUS, SIG_DFL);
}

void InstallBusHandlerOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &formerBusAction);
}

GuardedRange* RangeOf(const void* base) {
  const auto at = reinterpret_cast<std::uintptr_t>(base);
  for (GuardedRange& range : guarded) {
    if (range.from.load(std::memory_order_relaxed) == at) return &range;
  }
  return nullptr;
}

void Guard(void* base, std::size_t length) {
  GuardedRange* range = RangeOf(nullptr);
  if (range == nullptr) return;  // more windows than the table holds: never in this program
  const auto from = reinterpret_cast<std::uintptr_t>(base);
  range->until.store(from + length, std::memory_order_release);
  range->from.store(from, std::memory_order_release);
}

void Unguard(void* base) {
  if (base == nullptr) return;
  GuardedRange* range = RangeOf(base);
  if (range == nullptr) return;
  range->from.store(0, std::memory_order_release);
  range->until.store(0, std::memory_order_release);
}

}  // namespace

bool MapFileWindow(FileId file, std::int64_t offset, std::size_t size, FileWindow& window) {
  OpenSlot& slot = SlotOf(file);
  if (slot.mode == OpenMode::kAppendDevice || slot.isStream) return false;
  // Bytes still buffered belong to the file as this program sees it.
  FlushSlot(slot);
  struct stat status;
  if (CountedCall([&] { return fstat(slot.fd, &status); }) == -1)
    RaiseFileFailure(FileOp::kRead, errno, slot);
  if (!S_ISREG(status.st_mode)) return false;
  const std::int64_t left = status.st_size > offset ? status.st_size - offset : 0;
  const std::size_t inFile =
      static_cast<std::uint64_t>(left) < size ? static_cast<std::size_t>(left) : size;
  window.bytes = nullptr;
  window.size = 0;
  if (inFile == 0) return true;
  InstallBusHandlerOnce();
  const auto page = static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
  const std::int64_t start = offset / page * page;
  const auto length = static_cast<std::size_t>(offset - start) + inFile;
  // The same place again when the length is the same: the new mapping replaces the old in one
  // call. Populated at once: the pages are in memory and a fault for each would cost more.
  const bool reuse = window.base != nullptr && window.mappedBytes == length;
  if (!reuse) UnmapFileWindow(window);
  void* base = mmap(reuse ? window.base : nullptr, length, PROT_READ,
                    MAP_SHARED | MAP_POPULATE | (reuse ? MAP_FIXED : 0), slot.fd, start);
  if (base == MAP_FAILED) {
    if (reuse) {
      Unguard(window.base);
      munmap(window.base, window.mappedBytes);
      window.base = nullptr;
      window.mappedBytes = 0;
    }
    return false;
  }
  if (!reuse) Guard(base, length);
  window.base = base;
  window.mappedBytes = length;
  window.bytes = static_cast<const char*>(base) + (offset - start);
  window.size = inFile;
  return true;
}

void UnmapFileWindow(FileWindow& window) {
  if (window.base != nullptr) {
    Unguard(window.base);
    munmap(window.base, window.mappedBytes);
  }
  window.bytes = nullptr;
  window.size = 0;
  window.base = nullptr;
  window.mappedBytes = 0;
}

FileWindow::FileWindow(FileWindow&& other) noexcept
    : bytes(other.bytes), size(other.size), base(other.base), mappedBytes(other.mappedBytes) {
  other.bytes = nullptr;
  other.size = 0;
  other.base = nullptr;
  other.mappedBytes = 0;
}

FileWindow& FileWindow::operator=(FileWindow&& other) noexcept {
  if (this != &other) {
    UnmapFileWindow(*this);
    bytes = other.bytes;
    size = other.size;
    base = other.base;
    mappedBytes = other.mappedBytes;
    other.bytes = nullptr;
    other.size = 0;
    other.base = nullptr;
    other.mappedBytes = 0;
  }
  return *this;
}

FileWindow::~FileWindow() {
  UnmapFileWindow(*this);
}

}  // namespace vintrel
