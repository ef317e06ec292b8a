/*
 * Checks the code page 437 glyph table, the way back from a glyph to its byte, and the UTF-8
 * encoder. The table and the reverse lookup are run against each other over whole byte ranges,
 * with fixed samples beside them.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

TEST(Cp437, WellKnownGlyphs) {
  struct Case {
    int byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'},
      {0x10, U'\u25BA'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},
      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'},
      {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
      {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437Glyph(static_cast<std::uint8_t>(c.byte)), c.glyph) << "byte " << c.byte;
  }
}

TEST(Cp437, NoGlyphIsAControlCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = kCp437Glyphs[byte];
    // Covers the control ranges on both sides of ASCII and DEL; byte 0xFF passes with U+00A0, just
    // past the upper range.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph <= 0x9F)) << "byte " << byte;
  }
}

TEST(Cp437, EveryByteButZeroComesBackFromItsGlyph) {
  // Starts at 1 because bytes 0 and 32 share the blank glyph, and the way back can give only one.
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(Cp437Byte(kCp437Glyphs[byte]), std::optional<std::uint8_t>(byte)) << "byte " << byte;
  }
  EXPECT_EQ(Cp437Byte(U' '), std::optional<std::uint8_t>(32));
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
  for (char32_t codePoint : {U'\u0000', U'\u001B', U'\u0080', U'\u00C0', U'\u20AC', U'\u4E2D'}) {
    EXPECT_EQ(Cp437Byte(codePoint), std::nullopt) << std::hex << static_cast<unsigned>(codePoint);
  }
}

TEST(Cp437, Utf8Encoding) {
  struct Case {
    char32_t codePoint;
    const char* bytes;
  };
  // U+07FF is the last two-byte code point and U+0800 the first three-byte one. U+2554 splits into
  // 0010, 010101 and 010100, giving E2 95 94.
  const Case cases[] = {
      {U'A', "A"},
      {U'\u00A0', "\xC2\xA0"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"},
      {U'\u2554', "\xE2\x95\x94"},
      {U'\U0001F600', "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    AppendUtf8(out, c.codePoint);
    EXPECT_EQ(out, std::string("x") + c.bytes) << std::hex << static_cast<unsigned>(c.codePoint);
  }
}

}  // namespace
}  // namespace vintrel
