#include "stats/glyph_text.h"

#include <gtest/gtest.h>

#include "testing/locale_scope.h"

namespace vintrel {
namespace {

// Stored bytes for a terminal: the locale's own glyph where its character set has it, else the
// ASCII stand-in the terminal view draws, never the byte itself.
TEST(LocaleText, EachGlyphInTheLocaleOrItsStandIn) {
  struct Case {
    const char* locale;
    std::string stored;
    std::string shown;
  } cases[] = {
      {"C",
       "CENT\x9b"
       "2JSMITH",
       "CENTc2JSMITH"},  // 0x9B, an 8-bit CSI where read so
      {"C", "\xb0\xb1\xb2\xdb.ZIP", "####.ZIP"},
      {"C", "M\x9aLLER J\x81RGEN", "MULLER JuRGEN"},
      {"C", std::string("A\x1b[2J\x07\x7f", 7), "A<[2J*^"},
      {kLatin1Locale,
       "CENT\x9b"
       "2JSMITH",
       "CENT\xa2"
       "2JSMITH"},
      {kLatin1Locale, "\xb0\xb1\xb2\xdb.ZIP", "####.ZIP"},
      {kLatin1Locale, "M\x9aLLER J\x81RGEN", "M\xdcLLER J\xfcRGEN"},
      {kLatin1Locale, "\x14\x15\x1b", "\xb6\xa7<"},  // control bytes whose glyphs Latin-1 has
      {kUtf8Locale, "\xb0\x9b", "\xe2\x96\x91\xc2\xa2"},
  };
  for (const Case& c : cases) {
    LocaleScope locale(c.locale);
    if (!locale.available) {
      std::cerr << "locale " << c.locale << " is not installed (.ci/run generates it)\n";
      continue;
    }
    EXPECT_EQ(LocaleText(c.stored), c.shown) << c.locale << " " << c.shown;
  }
}

// Under the C locale (cron, env -i) every byte a record may hold comes out as printable ASCII.
TEST(LocaleText, EveryByteIsPrintableAsciiUnderTheCLocale) {
  LocaleScope locale("C");
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  const std::string shown = LocaleText(every);
  EXPECT_EQ(shown.size(), every.size());
  for (std::size_t i = 0; i < shown.size(); ++i)
    EXPECT_TRUE(shown[i] >= 0x20 && shown[i] < 0x7F)
        << "byte " << i << " shown as " << static_cast<int>(shown[i]);
}

// No name shows as nothing, and a NUL in a name is seen; JSON keeps the NUL as the byte it is.
TEST(NameText, BlankAndNulNamesAreSeen) {
  const std::string withNul("JOHN SMITH\0", 11);
  {
    LocaleScope locale(kUtf8Locale);
    EXPECT_EQ(NameLocaleText(""), "(blank)");
    EXPECT_EQ(NameLocaleText(withNul), "JOHN SMITH\xe2\x90\x80");
    EXPECT_EQ(NameLocaleText(std::string("\0A\0", 3)),
              "\xe2\x90\x80"
              "A\xe2\x90\x80");
  }
  {
    LocaleScope locale("C");
    EXPECT_EQ(NameLocaleText(withNul), "JOHN SMITH@");
    EXPECT_EQ(NameLocaleText("JOHN SMITH"), "JOHN SMITH");
  }
  EXPECT_EQ(NameGlyphText(""), "(blank)");
  EXPECT_EQ(NameGlyphText(withNul), "JOHN SMITH\xe2\x90\x80");
  EXPECT_EQ(NameWidth(""), 7u);
  EXPECT_EQ(NameWidth(withNul), 11u);
  std::string json;
  AppendJsonString(json, withNul);
  EXPECT_EQ(json, "\"JOHN SMITH\\u0000\"");
}

}  // namespace
}  // namespace vintrel
