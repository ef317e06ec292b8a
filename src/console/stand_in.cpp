/*
 * Overwrites control bytes in a copy, one for one, so the length stays.
 */
#include "console/stand_in.h"

#include <algorithm>

namespace vintrel {

std::string WithStandIns(ChannelKind kind, std::string_view bytes) {
  std::string safe(bytes);
  if (kind != ChannelKind::kPrinter && kind != ChannelKind::kFile) return safe;
  std::replace_if(
      safe.begin(), safe.end(),
      [](char byte) {
        // As a signed char, byte 200 would be -56 and pass for below 32.
        auto value = static_cast<unsigned char>(byte);
        return value < 32 || value == 127;
      },
      kStandIn);
  return safe;
}

}  // namespace vintrel
