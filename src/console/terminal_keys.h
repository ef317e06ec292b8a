#pragma once

#include <string>
#include <string_view>

#include "console/key_reader.h"

// The keys the terminal library decodes itself. It turns a terminal's sequence into a key code by
// the terminal's description, and names the same bytes differently on different terminals
// (xterm's keypad 2 is KEY_C2, a VT100's keypad 4 is KEY_F(5), PuTTY's keypad + is kpADD, a
// VT220's Home is KEY_FIND). So a code is taken back to what the terminal sent: the keypad's
// named keys by their names, every other key by its sequence through the program's own decoder.

namespace vintrel {

// The key of the code named `name` by the library ("KEY_C2", "kpADD") that stands for
// `sequence`; a sequence that only begins one (a mouse report) is read on from `input`.
// `fallback` is the key of a code whose sequence is no escape sequence (Backspace as DEL).
std::string DecodedKey(TerminalInput& input, std::string_view name, std::string_view sequence,
                       const std::string& fallback);

// The same for a key code of the running terminal library (not KEY_RESIZE, which is the view's).
std::string TerminalCodeKey(TerminalInput& input, int code);

}  // namespace vintrel
