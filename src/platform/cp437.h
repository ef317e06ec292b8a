#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Code page 437 as the PC screen drew it: every byte is a glyph, the control bytes included, so a
// cell never holds anything a terminal would act on.

namespace vintrel {

// The glyph of each byte as a Unicode code point. Byte 0 shows as a blank.
extern const std::array<char32_t, 256> kCp437Glyphs;

inline char32_t Cp437Glyph(std::uint8_t byte) {
  return kCp437Glyphs[byte];
}

// The byte whose glyph is `codePoint` (a typed character); none when code page 437 lacks it.
// A blank gives byte 32, never byte 0.
std::optional<std::uint8_t> Cp437Byte(char32_t codePoint);

// An ASCII character that stands in for the byte's glyph where the terminal cannot show it: box
// drawing as + - | =, accented letters as their base letters, shades and blocks as #.
char Cp437StandIn(std::uint8_t byte);

// Appends the UTF-8 form of a code point (U+FFFD for one that Unicode does not allow).
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace vintrel
