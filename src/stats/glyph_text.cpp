/*
 * Turns stored code page 437 bytes into readable text, in UTF-8 for pages and JSON and in the
 * locale's character set for a terminal. One table of 256 encoded glyphs, built on first use,
 * serves the UTF-8 paths; in other locales LocaleText encodes glyph by glyph. The name functions
 * cut a key at its NUL bytes and run the pieces through one of these two converters. HTML escaping
 * is a separate step on text already in UTF-8.
 */
#include "stats/glyph_text.h"

#include <climits>
#include <cwchar>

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
      // The full encoded length is stored while the copy above stops at three bytes, so no glyph
      // may encode longer.
      table[byte].size = static_cast<std::uint8_t>(utf8.size());
    }
    return table;
  }();
  return glyphs;
}

void AppendGlyphs(std::string& out, std::string_view bytes) {
  const auto& glyphs = Utf8Glyphs();
  for (char c : bytes) {
    // Where char is signed, 0x9B would index as -101 without the cast.
    const Utf8Glyph& glyph = glyphs[static_cast<unsigned char>(c)];
    out.append(glyph.bytes, glyph.size);
  }
}

std::string LocaleText(std::string_view bytes) {
  if (LocaleIsUtf8()) return GlyphText(bytes);
  std::string text;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      text += c;
      continue;
    }
    const char32_t glyph = Cp437Glyph(byte);
    char encoded[MB_LEN_MAX];
    std::mbstate_t shift{};
    std::size_t size = LocaleShowsGlyph(glyph)
                           ? std::wcrtomb(encoded, static_cast<wchar_t>(glyph), &shift)
                           : static_cast<std::size_t>(-1);
    if (size == static_cast<std::size_t>(-1)) {
      text += Cp437StandIn(byte);
    } else {
      text.append(encoded, size);
    }
  }
  return text;
}

std::string GlyphText(std::string_view bytes) {
  std::string text;
  AppendGlyphs(text, bytes);
  return text;
}

namespace {

constexpr std::string_view kBlankName = "(blank)";
constexpr char32_t kNulMark = U'\u2400';  // SYMBOL FOR NULL
constexpr char kNulStandIn = '@';

// The name's pieces between NUL bytes in `shown`, each NUL as `nul`.
template <typename Shown>
std::string NameText(std::string_view key, const std::string& nul, Shown shown) {
  if (key.empty()) return std::string(kBlankName);
  std::string text;
  // The bound includes key.size() so that the empty piece after a final NUL is still visited:
  // "A\0" gives "A", the mark, then nothing.
  for (std::size_t at = 0; at <= key.size();) {
    std::size_t next = key.find('\0', at);
    if (next == std::string_view::npos) next = key.size();
    text += shown(key.substr(at, next - at));
    if (next < key.size()) text += nul;
    at = next + 1;
  }
  return text;
}

}  // namespace

std::string NameLocaleText(std::string_view key) {
  std::string nul(1, kNulStandIn);  // no single-byte character set has the symbol
  if (LocaleIsUtf8()) {
    nul.clear();
    AppendUtf8(nul, kNulMark);
  }
  return NameText(key, nul, LocaleText);
}

std::string NameGlyphText(std::string_view key) {
  std::string nul;
  AppendUtf8(nul, kNulMark);
  return NameText(key, nul, GlyphText);
}

std::size_t NameWidth(std::string_view key) {
  // One column a byte holds because a NUL, too, is shown as a single character.
  return key.empty() ? kBlankName.size() : key.size();
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  const auto& glyphs = Utf8Glyphs();
  for (char c : bytes) {
    if (c == '\0') {
      out += "\\u0000";
      continue;
    }
    // Control bytes other than NUL become glyphs, so just these two characters need a backslash.
    if (c == '"' || c == '\\') out += '\\';
    const Utf8Glyph& glyph = glyphs[static_cast<unsigned char>(c)];
    out.append(glyph.bytes, glyph.size);
  }
  out += '"';
}

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  // The bytes of a multibyte UTF-8 character are 0x80 or above, so they match no case and pass
  // through whole.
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
