/*
 * Checks the conversions under a UTF-8, a Latin-1 and the C locale, since the same bytes give
 * different results in each. A LocaleScope comes first in every check, because the functions read
 * the locale at the call. The last test goes through the file layer instead: it opens paths typed
 * in code page 437 and looks at the names that appear on disk.
 */
#include "platform/locale_text.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "testing/locale_scope.h"
#include "testing/test_temp_dir.h"

namespace vintrel {
namespace {

struct ConversionCase {
  const char* what;
  std::string outside;  // in the locale's character set
  std::string inside;   // code page 437
};

TEST(LocaleText, Utf8TextBecomesCodePage437AndBack) {
  LocaleScope locale(kUtf8Locale);
  SKIP_WITHOUT_LOCALE(locale, kUtf8Locale);
  // Each row is run in both directions, so it may hold only characters that both sets have: C3 A9
  // decodes to U+00E9, which is byte 82 in code page 437.
  const ConversionCase cases[] = {
      {"ASCII", "/A SMITH.ZIP", "/A SMITH.ZIP"},
      {"accented letters", "\xC3\xA9t\xC3\xA9.zip", "\x82t\x82.zip"},
      {"a name", "Ren\xC3\xA9 Dupont", "Ren\x82 Dupont"},
      {"box drawing", "\xE2\x95\x94\xE2\x95\x90", "\xC9\xCD"},
  };
  for (const ConversionCase& c : cases) {
    EXPECT_EQ(TextFromLocale(c.outside), c.inside) << c.what;
    EXPECT_EQ(TextForLocale(c.inside), c.outside) << c.what;
  }
}

TEST(LocaleText, WhatHasNoCounterpartStaysAsItWas) {
  LocaleScope locale(kUtf8Locale);
  SKIP_WITHOUT_LOCALE(locale, kUtf8Locale);
  // FF never occurs in UTF-8 and 82 cannot start a character, so both are copied singly, although
  // 82 alone would be a valid code page 437 letter.
  EXPECT_EQ(TextFromLocale("\xFF\x82 x"), "\xFF\x82 x") << "not valid UTF-8";
  EXPECT_EQ(TextFromLocale("a\xC3"), "a\xC3") << "cut-off sequence";
  EXPECT_EQ(TextFromLocale("\xE2\x82\xAC"), "\xE2\x82\xAC")
      << "the euro sign: not in code page 437";
  EXPECT_EQ(TextForLocale("\x01\x1B\x7F"), "\x01\x1B\x7F") << "control bytes stay bytes";
}

TEST(LocaleText, Latin1LocaleConvertsWhatItHasAndKeepsTheRest) {
  LocaleScope locale(kLatin1Locale);
  SKIP_WITHOUT_LOCALE(locale, kLatin1Locale);
  EXPECT_EQ(TextFromLocale("\xE9t\xE9"), "\x82t\x82");
  EXPECT_EQ(TextForLocale("\x82t\x82"), "\xE9t\xE9");
  // C9 is a double-line corner in code page 437; wcrtomb fails on it here, so the byte itself is
  // kept.
  EXPECT_EQ(TextForLocale("\xC9"), "\xC9") << "no box drawing in Latin-1";
}

TEST(LocaleText, TheCLocaleChangesNothing) {
  LocaleScope locale("C");
  ASSERT_TRUE(locale.available);
  EXPECT_EQ(TextFromLocale("\xC3\xA9\x82"), "\xC3\xA9\x82");
  EXPECT_EQ(TextForLocale("\x82"), "\x82");
}

// What a message shows of a name: every character the locale has, but no control character and
// no byte it cannot decode, each of which becomes "?".
TEST(LocaleText, PrintableInLocaleLeavesNoControlByteRaw) {
  // Some literals are split because a hex escape takes every hex digit that follows: "\x7f" run
  // together with "B" would be read as one escape.
  const struct {
    const char* locale;
    std::string text;
    std::string shown;
  } cases[] = {
      {"C", "BOARD\\DOWNLOAD.TXT", "BOARD\\DOWNLOAD.TXT"},
      {"C",
       "A\x1b[2J\x07\x7f"
       "B",
       "A?[2J??B"},
      {"C", "\xC3\xA9\x9B", "???"},
      {kUtf8Locale, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},
      {kUtf8Locale,
       "\xC2\x9B"
       "2J\x9B\x82\xC3",
       "?2J???"},
      {kUtf8Locale, "\x1b]0;x\x07", "?]0;x?"},
      {kLatin1Locale, "\xE9t\xE9 \xA2", "\xE9t\xE9 \xA2"},
      {kLatin1Locale,
       "\x9B"
       "2J\x85",
       "?2J?"},
  };
  for (const auto& c : cases) {
    LocaleScope locale(c.locale);
    // A missing locale drops only its own rows; the others still run.
    if (!locale.available) continue;
    EXPECT_EQ(PrintableInLocale(c.text), c.shown) << c.locale << " " << c.text;
  }
}

// Paths the operator types are code page 437; the file system holds the locale's names.
class LocalePathTest : public TempDirTest {};

TEST_F(LocalePathTest, TypedPathsFindAndCreateTheLocalesNames) {
  LocaleScope locale(kUtf8Locale);
  SKIP_WITHOUT_LOCALE(locale, kUtf8Locale);
  std::filesystem::create_directory(Path("\xC3\xA9t\xC3\xA9"));
  // The typed path differs from the directory on disk in three ways: backslashes, a capital T, and
  // 82 in place of C3 A9. All must be resolved for the file to land there.
  FileId file = OpenFile(dir + "\\\x82T\x82\\out.txt", OpenMode::kAppendText);
  WriteFile(file, "x");
  CloseFile(file);
  EXPECT_EQ(ReadWholeFile(Path("\xC3\xA9t\xC3\xA9/out.txt")), "x");

  CloseFile(OpenFile(dir + "/ren\x82.txt", OpenMode::kAppendText));
  EXPECT_TRUE(std::filesystem::exists(Path("ren\xC3\xA9.txt")));
  // The raw byte must not have made a file of its own beside the converted name.
  EXPECT_FALSE(std::filesystem::exists(Path("ren\x82.txt")));
}

}  // namespace
}  // namespace vintrel
