#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/control_bytes.h"

// Bytes of a data field (a caller's name, a file name) that would act instead of being printed:
// every byte below 32 and byte 127 (on the printer a form feed ejects a page, ESC starts a setup
// code, a bare LF breaks the line; in a report file an escape sequence replays on the terminal
// that shows it, and byte 26 becomes the file's end mark, where the next report starts writing).
// The printer and report files get a full stop instead; the archive keeps the log's lines as they
// stood. Only the items pass here: the line ends
// and zone blanks that PrintItem adds do not. The screen gets every byte (its view draws each one
// as a glyph).

namespace vintrel {

inline constexpr char kStandIn = '.';

inline bool NeedsStandIns(ChannelKind kind, std::string_view bytes) {
  return (kind == ChannelKind::kPrinter || kind == ChannelKind::kFile) && HoldsControlByte(bytes);
}

// `bytes` with each byte that the channel must not receive replaced by kStandIn.
std::string WithStandIns(ChannelKind kind, std::string_view bytes);

}  // namespace vintrel
