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
// For the terminal, as vintrel's screen shows it: each byte's glyph in the locale's character set
// or, where the locale lacks it, its ASCII stand-in, so that no byte goes out raw (a stored 0x9B
// would be a terminal's CSI under a locale that reads it so). In a UTF-8 locale this is GlyphText.
std::string LocaleText(std::string_view bytes);
std::string GlyphText(std::string_view bytes);

// A user's or file's name (a key without its padding) as the text outputs and the page show it:
// a blank name as "(blank)", and a NUL byte, whose glyph is a blank, as a mark of its own (the
// symbol for null, or "@" where the locale lacks it), so that no name shows as nothing and two
// names told apart by a NUL are seen to differ. NameWidth is the columns it takes.
std::string NameLocaleText(std::string_view key);
std::string NameGlyphText(std::string_view key);
std::size_t NameWidth(std::string_view key);

// A JSON string, quotes included, of the glyphs of `bytes`; a NUL byte stays one (\u0000).
void AppendJsonString(std::string& out, std::string_view bytes);
// Text (already UTF-8) with the five characters HTML gives a meaning escaped.
void AppendHtmlEscaped(std::string& out, std::string_view text);

}  // namespace vintrel
