/*
 * Chooses the printer's character set from an environment variable and encodes code page 437 text
 * for it. Text for a code page 437 printer and text that is all ASCII pass unchanged; otherwise
 * each byte from 128 up becomes its glyph in UTF-8 or in the locale's encoding.
 */
#include "platform/printer_charset.h"

#include <langinfo.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include "platform/ascii_text.h"
#include "platform/cp437.h"
#include "platform/failure.h"

namespace vintrel {

namespace {

bool AllAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void AppendInLocale(std::string& out, std::uint8_t byte) {
  char encoded[MB_LEN_MAX];
  std::mbstate_t shift{};
  std::size_t length = std::wcrtomb(encoded, static_cast<wchar_t>(Cp437Glyph(byte)), &shift);
  // Unlike TextForLocale, which keeps the original byte, this prints the one from Cp437StandIn
  // when the locale cannot encode the glyph.
  if (length == static_cast<std::size_t>(-1)) {
    out.push_back(Cp437StandIn(byte));
  } else {
    out.append(encoded, length);
  }
}

}  // namespace

PrinterCharset PrinterCharsetNamed(std::string_view value) {
  if (value.empty() || SameIgnoringCase(value, "CP437")) return PrinterCharset::kCp437;
  if (SameIgnoringCase(value, "UTF-8") || SameIgnoringCase(value, "UTF8"))
    return PrinterCharset::kUtf8;
  // The locale's own codeset name also selects kLocale, but UTF-8 was tested above and gives kUtf8
  // even in a UTF-8 locale.
  const char* codeset = nl_langinfo(CODESET);
  if (SameIgnoringCase(value, "locale") || (codeset != nullptr && SameIgnoringCase(value, codeset)))
    return PrinterCharset::kLocale;
  RaiseFailure(kBadFileMode,
               "VINTREL_PRINTER_CHARSET names no character set for the printer: CP437, UTF-8 "
               "or locale");
}

PrinterCharset PrinterCharsetFromEnvironment() {
  const char* value = std::getenv("VINTREL_PRINTER_CHARSET");
  return PrinterCharsetNamed(value != nullptr ? value : "");
}

std::string PrinterBytes(PrinterCharset charset, std::string_view bytes) {
  if (charset == PrinterCharset::kCp437 || AllAscii(bytes)) return std::string(bytes);
  std::string out;
  // Only an estimate: a box-drawing glyph takes three bytes in UTF-8, so the string may still
  // grow.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else if (charset == PrinterCharset::kUtf8) {
      AppendUtf8(out, Cp437Glyph(byte));
    } else {
      AppendInLocale(out, byte);
    }
  }
  return out;
}

}  // namespace vintrel
