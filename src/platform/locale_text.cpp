/*
 * Converts text one character at a time between the locale's multibyte encoding and code page 437,
 * with wchar_t as the step between. Each character starts from a fresh mbstate_t, so a bad
 * sequence cannot spoil the next one. Results depend on the LC_CTYPE in force at the call, so
 * UseLocaleOfEnvironment has to run before system text is converted.
 */
#include "platform/locale_text.h"

#include <langinfo.h>
#include <wchar.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"

namespace vintrel {

namespace {

// Error results of mbrtowc and wcrtomb, the two largest size_t values: they must be ruled out
// before a length advances a position.
constexpr std::size_t kInvalid = static_cast<std::size_t>(-1);
constexpr std::size_t kIncomplete = static_cast<std::size_t>(-2);

bool IsAscii(unsigned char byte) {
  return byte < 0x80;
}

}  // namespace

std::string TextFromLocale(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (IsAscii(byte)) {
      out.push_back(text[at++]);
      continue;
    }
    std::mbstate_t shift{};
    wchar_t character = 0;
    std::size_t length = std::mbrtowc(&character, text.data() + at, text.size() - at, &shift);
    // One byte is passed on and decoding tries again at the next; a length of 0 would otherwise
    // leave `at` in place and loop forever.
    if (length == kInvalid || length == kIncomplete || length == 0) {
      out.push_back(text[at++]);
      continue;
    }
    auto converted = Cp437Byte(static_cast<char32_t>(character));
    if (converted) {
      out.push_back(static_cast<char>(*converted));
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

std::string TextForLocale(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsAscii(byte)) {
      out.push_back(c);
      continue;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t shift{};
    std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(Cp437Glyph(byte)), &shift);
    if (length == kInvalid) {
      out.push_back(c);
    } else {
      out.append(bytes, length);
    }
  }
  return out;
}

std::string PrintableInLocale(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::mbstate_t shift{};
    wchar_t character = 0;
    std::size_t length = std::mbrtowc(&character, text.data() + at, text.size() - at, &shift);
    if (length == kInvalid || length == kIncomplete || length == 0) {
      out.push_back('?');
      ++at;
      continue;
    }
    const auto code = static_cast<std::uint32_t>(character);
    // Tested on the decoded character, not its bytes: in UTF-8, C2 9B is the single character 155
    // and gives one "?".
    if (code < 32 || code == 127 || (code >= 128 && code < 160)) {
      out.push_back('?');
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

bool LocaleShowsGlyph(char32_t glyph) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t shift{};
  const auto wide = static_cast<wchar_t>(glyph);
  // wcwidth is -1 for an unprintable character, 0 for a combining mark and 2 for a wide one, so
  // all these are refused.
  return std::wcrtomb(bytes, wide, &shift) != kInvalid && wcwidth(wide) == 1;
}

void UseLocaleOfEnvironment() {
  std::setlocale(LC_CTYPE, "");
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace vintrel
