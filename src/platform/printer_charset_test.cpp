#include "platform/printer_charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/printer_pipe.h"
#include "testing/failure_capture.h"
#include "testing/locale_scope.h"
#include "testing/test_temp_dir.h"

namespace vintrel {
namespace {

struct BytesCase {
  const char* what;
  std::string report;   // code page 437, as the report writes it
  std::string printed;  // what the printer gets
};

// A name with accents, box lines and shades, between the line ends and the full stops that stand
// in for a field's control bytes: only the bytes from 128 up change.
const std::string kLine = "J\x99RG M\x9ALLER \xC9\xCD\xBB \xB0\xB1\xB2 ren\x82.zip ..\r\n";

TEST(PrinterCharset, EachGlyphAsTheSetHasIt) {
  LocaleScope latin1(kLatin1Locale);
  SKIP_WITHOUT_LOCALE(latin1, kLatin1Locale);
  const struct {
    PrinterCharset charset;
    BytesCase c;
  } cases[] = {
      {PrinterCharset::kCp437, {"code page 437: the bytes as they are", kLine, kLine}},
      {PrinterCharset::kUtf8,
       {"UTF-8", kLine,
        "J\xC3\x96RG M\xC3\x9CLLER \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 "
        "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93 ren\xC3\xA9.zip ..\r\n"}},
      {PrinterCharset::kUtf8, {"the last byte", "\xFF\xFE", "\xC2\xA0\xE2\x96\xA0"}},
      // ISO-8859-1 has the letters but no box lines nor shades: their ASCII stand-ins.
      {PrinterCharset::kLocale,
       {"the locale's set", kLine, "J\xD6RG M\xDCLLER +=+ ### ren\xE9.zip ..\r\n"}},
      {PrinterCharset::kUtf8, {"ASCII alone", "TOTAL  3 \r\n", "TOTAL  3 \r\n"}},
      {PrinterCharset::kUtf8,
       {"the low bytes keep their meaning", "\t\x0c\x1b\x7f", "\t\x0c\x1b\x7f"}},
  };
  for (const auto& [charset, c] : cases)
    EXPECT_EQ(PrinterBytes(charset, c.report), c.printed) << c.what;
}

TEST(PrinterCharset, ALocaleWithoutTheGlyphsGetsTheirStandIns) {
  LocaleScope plain("C");
  SKIP_WITHOUT_LOCALE(plain, "C");
  EXPECT_EQ(PrinterBytes(PrinterCharset::kLocale, kLine), "JORG MULLER +=+ ### rene.zip ..\r\n");
}

TEST(PrinterCharset, NamesAndTheirMisspellings) {
  LocaleScope latin1(kLatin1Locale);
  SKIP_WITHOUT_LOCALE(latin1, kLatin1Locale);
  const struct {
    const char* value;
    PrinterCharset charset;
  } named[] = {
      {"", PrinterCharset::kCp437},
      {"CP437", PrinterCharset::kCp437},
      {"cp437", PrinterCharset::kCp437},
      {"UTF-8", PrinterCharset::kUtf8},
      {"utf8", PrinterCharset::kUtf8},
      {"locale", PrinterCharset::kLocale},
      {"ISO-8859-1", PrinterCharset::kLocale},  // the locale's own name for its set
  };
  for (const auto& [value, charset] : named)
    EXPECT_EQ(FailureOf([&] { EXPECT_EQ(PrinterCharsetNamed(value), charset) << value; }), 0)
        << value;
  for (const char* wrong : {"UTF-16", "utf 8", "ISO-8859-15", "437 ", "LATIN1"}) {
    Failure failure = WholeFailureOf([&] { PrinterCharsetNamed(wrong); });
    EXPECT_EQ(failure.code, kBadFileMode) << wrong;
    ASSERT_NE(failure.reason, nullptr) << wrong;
    EXPECT_NE(std::string(failure.reason).find("VINTREL_PRINTER_CHARSET"), std::string::npos);
  }
}

class PrinterCharsetPrinter : public TempDirTest {
 public:
  void TearDown() override {
    unsetenv("VINTREL_PRINTER");
    unsetenv("VINTREL_PRINTER_CHARSET");
    TempDirTest::TearDown();
  }
};

// The printer opened from the environment converts everything it is sent, also what stood in the
// write buffer across a flush; a set it does not know starts no printer at all.
TEST_F(PrinterCharsetPrinter, TheEnvironmentChoosesWhatThePrinterGets) {
  const struct {
    const char* charset;  // nullptr: unset
    std::string printer;
    int code;
    std::string printed;
  } cases[] = {
      {nullptr, Path("printed"), 0, "J\x99RG\r\n"},
      {"UTF-8", Path("printed"), 0, "J\xC3\x96RG\r\n"},
      {"utf-8", "|cat > " + Path("printed"), 0, "J\xC3\x96RG\r\n"},
      {"EBCDIC", "|echo started > " + Path("printed"), kBadFileMode, ""},
  };
  for (const auto& c : cases) {
    WriteWholeFile(Path("printed"), "");
    setenv("VINTREL_PRINTER", c.printer.c_str(), 1);
    if (c.charset != nullptr) {
      setenv("VINTREL_PRINTER_CHARSET", c.charset, 1);
    } else {
      unsetenv("VINTREL_PRINTER_CHARSET");
    }
    int code = FailureOf([] {
      FileId printer = OpenPrinter();
      WriteFile(printer, "J\x99");
      FlushFile(printer);
      WriteFile(printer, "RG\r\n");
      CloseFile(printer);
    });
    EXPECT_EQ(code, c.code) << c.printer;
    EXPECT_EQ(ReadWholeFile(Path("printed")), c.printed) << c.printer;
  }
}

// A listing lays its lines out in the printer's write buffer itself: those bytes are converted too.
TEST_F(PrinterCharsetPrinter, ALineLaidOutInTheWriteBufferIsConvertedToo) {
  setenv("VINTREL_PRINTER", Path("printed").c_str(), 1);
  setenv("VINTREL_PRINTER_CHARSET", "UTF-8", 1);
  EXPECT_EQ(FailureOf([] {
              FileId printer = OpenPrinter();
              WriteFile(printer, "\x99");
              char* room = WriteRoom(printer, 16);
              std::memcpy(room, "J\x99RG\r\n", 6);
              KeepWritten(printer, 6);
              CloseFile(printer);
            }),
            0);
  EXPECT_EQ(ReadWholeFile(Path("printed")), "\xC3\x96J\xC3\x96RG\r\n");
}

}  // namespace
}  // namespace vintrel
