#pragma once

#include <cstdint>

// The database's length when it was opened, when it had been read, and the bytes read: an
// import appending, or a cut, while it was read leaves figures made of two states of the file.

namespace vintrel {

struct LengthChange {
  std::uint64_t opened = 0;
  std::uint64_t ended = 0;
  std::uint64_t read = 0;
};

inline bool LengthChanged(const LengthChange& change) {
  return change.ended != change.opened || change.read != change.opened;
}

}  // namespace vintrel
