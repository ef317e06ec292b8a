#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ascii_text.h"

// Stored text shown as UTF-8 through the code page 437 glyph table the terminal uses: every byte
// becomes a visible character, the control bytes included, so no output ever carries a raw one.

namespace vintrel {

struct Utf8Glyph {
  char bytes[3];
  std::uint8_t size;
};

// The UTF-8 form of each byte's glyph (every one is 1 to 3 bytes long).
const std::array<Utf8Glyph, 256>& Utf8Glyphs();

void AppendGlyphs(std::string& out, std::string_view bytes);
// For the terminal, as vintrel prints: each byte's glyph in the locale's character set (one it
// cannot encode stays the byte it was), a control byte's glyph or, where the locale lacks it, its
// ASCII stand-in, so no raw control byte goes out. In a UTF-8 locale this is GlyphText.
std::string LocaleText(std::string_view bytes);
std::string GlyphText(std::string_view bytes);

// A JSON string, quotes included, of the glyphs of `bytes`.
void AppendJsonString(std::string& out, std::string_view bytes);
// Text (already UTF-8) with the five characters HTML gives a meaning escaped.
void AppendHtmlEscaped(std::string& out, std::string_view text);

}  // namespace vintrel
