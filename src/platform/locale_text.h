#pragma once

#include <string>
#include <string_view>

// The one conversion rule at the program's edges. Inside, every text is code page 437 bytes;
// outside, text is in the character set of the locale (LC_CTYPE, set from the environment at
// start-up). Nothing is ever lost: what has no counterpart stays as the bytes it was.

namespace vintrel {

// Text from the system (the command tail, keys): each character of the locale's set becomes its
// code page 437 byte. A byte sequence that is not valid in the locale's set, or a character that
// code page 437 lacks, stays as it is; ASCII is unchanged.
std::string TextFromLocale(std::string_view text);

// Text for the system (a path): each byte from 128 up becomes its glyph in the locale's set; a
// glyph the locale cannot encode stays the byte it was. ASCII, control bytes included, is
// unchanged.
std::string TextForLocale(std::string_view text);

// Text in the locale's set made safe for a terminal, for a message: every character the locale
// decodes stays, but a control character (below 32, 127, 128 to 159) and a byte the locale cannot
// decode each become "?", so that no name in a message can move the cursor or start a sequence.
std::string PrintableInLocale(std::string_view text);

// Whether the locale's character set has `glyph` and a terminal gives it one column. Where it does
// not, a glyph of code page 437 is shown as its ASCII stand-in (Cp437StandIn), so that what goes
// out never holds a byte the locale cannot read as that glyph.
bool LocaleShowsGlyph(char32_t glyph);

// Takes the character set (LC_CTYPE) from the environment, as a program does at start-up.
void UseLocaleOfEnvironment();

// Whether the locale's character set is UTF-8 (the terminal can show every glyph).
bool LocaleIsUtf8();

}  // namespace vintrel
