#pragma once

#include <cstddef>
#include <new>

// Memory for the large tables of the pass (name slots and counters). Their lookups land all over
// them, so with the system's small pages nearly every one also misses the address cache (TLB),
// which in a virtual machine costs as much as the memory access itself. Blocks of 2 MB and more
// are therefore mapped on 2 MB boundaries and offered to the kernel for huge pages; smaller ones
// come from the heap. Running out raises std::bad_alloc, as new does.

namespace vintrel {

void* AllocateTableMemory(std::size_t bytes, std::size_t alignment);
void FreeTableMemory(void* memory, std::size_t bytes, std::size_t alignment);

template <typename T>
struct TableAllocator {
  using value_type = T;

  TableAllocator() = default;
  template <typename U>
  TableAllocator(const TableAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateTableMemory(count * sizeof(T), alignof(T)));
  }
  void deallocate(T* memory, std::size_t count) {
    FreeTableMemory(memory, count * sizeof(T), alignof(T));
  }
  friend bool operator==(const TableAllocator&, const TableAllocator&) { return true; }
};

}  // namespace vintrel
