#include "console/stand_in.h"

#include <algorithm>

namespace vintrel {

namespace {

bool IsPrinterControl(char byte) {
  auto value = static_cast<unsigned char>(byte);
  return value < 32 || value == 127;
}

}  // namespace

bool PrinterNeedsStandIns(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), IsPrinterControl);
}

std::string WithStandIns(ChannelKind kind, std::string_view bytes) {
  std::string safe(bytes);
  if (kind == ChannelKind::kPrinter)
    std::replace_if(safe.begin(), safe.end(), IsPrinterControl, kStandIn);
  if (kind == ChannelKind::kFile) std::replace(safe.begin(), safe.end(), '\x1a', kStandIn);
  return safe;
}

}  // namespace vintrel
