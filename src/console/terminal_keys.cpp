#include "console/terminal_keys.h"

#include <cstdlib>

#include "console/key_decoder.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace vintrel {

namespace {

// PuTTY's keypad sends the VT100's codes (its + is the VT100's comma, its / * - are PF2 to PF4),
// so its description names them: the name tells the key better than the bytes.
struct NamedKeypadKey {
  std::string_view name;
  const char* key;
};
constexpr NamedKeypadKey kKeypadNames[] = {
    {"kpZRO", "0"}, {"kp1", "1"},   {"kp2", "2"},   {"kp3", "3"},   {"kp4", "4"},   {"kp5", "5"},
    {"kp6", "6"},   {"kp7", "7"},   {"kp8", "8"},   {"kp9", "9"},   {"kpADD", "+"}, {"kpSUB", "-"},
    {"kpMUL", "*"}, {"kpDIV", "/"}, {"kpDOT", "."}, {"kpCMA", ","}, {"kpEQL", "="},
};

// The PC keyboard's bytes for a code whose sequence the program's decoder cannot read.
std::string FallbackKey(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10)) return ExtendedKey(59 + (code - KEY_F(1)));
  switch (code) {
    case KEY_ENTER:
      return "\r";
    case KEY_BACKSPACE:
      return "\x08";
    case KEY_UP:
      return ExtendedKey(72);
    case KEY_LEFT:
      return ExtendedKey(75);
    case KEY_RIGHT:
      return ExtendedKey(77);
    case KEY_DOWN:
      return ExtendedKey(80);
    case KEY_HOME:
      return ExtendedKey(71);
    case KEY_END:
      return ExtendedKey(79);
    case KEY_PPAGE:
      return ExtendedKey(73);
    case KEY_NPAGE:
      return ExtendedKey(81);
    case KEY_IC:
      return ExtendedKey(82);
    case KEY_DC:
      return ExtendedKey(83);
    case KEY_F(11):
      return ExtendedKey(133);
    case KEY_F(12):
      return ExtendedKey(134);
    case KEY_BTAB:
      return ExtendedKey(15);
    default:
      // Any other key the library knows is still one key press, never nothing.
      return ExtendedKey(kUnknownScanCode);
  }
}

}  // namespace

std::string DecodedKey(TerminalInput& input, std::string_view name, std::string_view sequence,
                       const std::string& fallback) {
  for (const NamedKeypadKey& named : kKeypadNames) {
    if (named.name == name) return named.key;
  }
  if (sequence.size() < 2 || sequence[0] != '\x1b') return fallback;
  return EscapeKey(input, std::string(sequence.substr(1)));
}

std::string TerminalCodeKey(TerminalInput& input, int code) {
  const char* name = keyname(code);
  char* bound = keybound(code, 0);
  std::string sequence = bound != nullptr ? bound : "";
  std::free(bound);
  return DecodedKey(input, name != nullptr ? name : "", sequence, FallbackKey(code));
}

}  // namespace vintrel
