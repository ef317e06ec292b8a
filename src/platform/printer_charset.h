#pragma once

#include <string>
#include <string_view>

// What the printer is sent. A PC printer with its PC-8 set wants the code page 437 bytes as they
// are; a print queue (CUPS) takes UTF-8 text. Chosen by VINTREL_PRINTER_CHARSET: unset, empty or
// CP437, the bytes as they are; UTF-8; or the locale's character set ("locale", or its own name).

namespace vintrel {

enum class PrinterCharset { kCp437, kUtf8, kLocale };

// The set a value of VINTREL_PRINTER_CHARSET names (letter case aside); any other value is
// failure 54 (bad file mode), with the reason.
PrinterCharset PrinterCharsetNamed(std::string_view value);
PrinterCharset PrinterCharsetFromEnvironment();

// `bytes` as the printer gets them: ASCII, line ends and the stand-ins of control bytes included,
// unchanged; each byte from 128 up becomes its code page 437 glyph (the screen's table) in the
// set, or, where the locale's set has no such glyph, the glyph's ASCII stand-in.
std::string PrinterBytes(PrinterCharset charset, std::string_view bytes);

}  // namespace vintrel
