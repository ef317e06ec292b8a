#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Escape-led input from a terminal, turned into the bytes a PC keyboard gives. A sequence is read
// whole, so no part of it ever becomes a typed character: a CSI sequence (ESC [, parameter and
// intermediate bytes, one final byte), the Linux console's ESC [ [ and one letter, an SS3 sequence
// (ESC O, parameter bytes, one final byte), an X10 mouse report (ESC [ M and three bytes), a
// string (OSC, DCS, APC, PM, SOS) up to its terminator, and Alt with a printable key (ESC and that
// byte). The VT100 application keypad gives the digits, Enter and the signs printed on its keys.

namespace vintrel {

// The PC keyboard's two bytes of an extended key: byte 0 and the scan code.
std::string ExtendedKey(int scanCode);
// The extended key of a sequence that names no key the program knows.
inline constexpr int kUnknownScanCode = 0;

struct EscapeDecoding {
  bool complete = false;  // false: the bytes so far begin a sequence; read one more
  std::string key;        // when complete: the key's bytes
  std::size_t used = 0;   // when complete: how many of the bytes after ESC the key took
  // When not complete: how many of the bytes so far make the key if no more come in time (a
  // string never ended was Alt and its introducer, and what followed are keys of their own).
  std::size_t usedIfCutShort = 0;
};

// A string longer than this is taken as ended there: nothing a terminal answers comes near it.
inline constexpr std::size_t kLongestString = 4096;

// Decodes the bytes that followed an ESC. A printable byte that starts no sequence is Alt and that
// key: one unknown key. Any other byte gives Escape alone (used 0: that byte is a key of its own);
// a byte that cannot go on in a sequence ends it there as an unknown key.
EscapeDecoding DecodeEscapeSequence(std::string_view afterEscape);

}  // namespace vintrel
