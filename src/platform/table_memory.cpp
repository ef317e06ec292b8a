#include "platform/table_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace vintrel {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t MappedBytes(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocateTableMemory(std::size_t bytes, std::size_t alignment) {
  if (bytes < kHugePage) return ::operator new(bytes, std::align_val_t(alignment));
  std::size_t size = MappedBytes(bytes);
  // One huge page more than needed, so that an aligned start lies within; the rest goes back.
  void* mapped =
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<std::uintptr_t>(mapped);
  auto aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(mapped, aligned - start);
  std::size_t tail = start + size + kHugePage - (aligned + size);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
  // Only advice: where the kernel has no huge page to give, small pages serve as before.
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeTableMemory(void* memory, std::size_t bytes, std::size_t alignment) {
  if (bytes < kHugePage) {
    ::operator delete(memory, std::align_val_t(alignment));
    return;
  }
  munmap(memory, MappedBytes(bytes));
}

}  // namespace vintrel
