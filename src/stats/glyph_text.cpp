/*
 * Turns stored bytes into text for output, as UTF-8 glyphs or in the locale's character set. The
 * glyphs come from one table, built on first use and shared by AppendGlyphs, AppendJsonString and
 * whatever calls them. AppendHtmlEscaped stands apart: it takes finished UTF-8 and replaces only
 * markup characters.
 */
#include "stats/glyph_text.h"

#include "platform/cp437.h"
#include "platform/locale_text.h"

namespace vintrel {

const std::array<Utf8Glyph, 256>& Utf8Glyphs() {
  static const std::array<Utf8Glyph, 256> glyphs = [] {
    std::array<Utf8Glyph, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
      std::string utf8;
      AppendUtf8(utf8, Cp437Glyph(static_cast<std::uint8_t>(byte)));
      for (std::size_t i = 0; i < utf8.size() && i < 3; ++i) table[byte].bytes[i] = utf8[i];
      table[byte].size = static_cast<std::uint8_t>(utf8.size());
    }
    return table;
  }();
  return glyphs;
}

void AppendGlyphs(std::string& out, std::string_view bytes) {
  const auto& glyphs = Utf8Glyphs();
  for (char c : bytes) {
    // The cast matters where char is signed: byte 0xE1 would otherwise be a negative index.
    const Utf8Glyph& glyph = glyphs[static_cast<unsigned char>(c)];
    out.append(glyph.bytes, glyph.size);
  }
}

std::string LocaleText(std::string_view bytes) {
  if (LocaleIsUtf8()) return GlyphText(bytes);
  std::string text;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      text += TextForLocale(std::string_view(&c, 1));
    } else {
      text += Cp437StandIn(byte);
    }
  }
  return text;
}

std::string GlyphText(std::string_view bytes) {
  std::string text;
  AppendGlyphs(text, bytes);
  return text;
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  const auto& glyphs = Utf8Glyphs();
  for (char c : bytes) {
    // Only these two need a backslash. A newline byte, which JSON would also want escaped, has
    // already become a visible glyph in the table.
    if (c == '"' || c == '\\') out += '\\';
    const Utf8Glyph& glyph = glyphs[static_cast<unsigned char>(c)];
    out.append(glyph.bytes, glyph.size);
  }
  out += '"';
}

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  // Going byte by byte cannot split a character, as all bytes of a multi-byte UTF-8 sequence are
  // 0x80 or above and match no case.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace vintrel
