#include "console/key_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "testing/locale_scope.h"

namespace vintrel {
namespace {

// A pause: no byte comes within the time a read waits.
constexpr char kPause = '\xff';

// Input scripted as bytes, kPause for a pause, and key codes after them.
struct ScriptedInput {
  std::deque<RawInput> script;
  TerminalInput input;

  explicit ScriptedInput(const std::string& bytes, std::vector<int> codes = {}) {
    for (char byte : bytes) {
      if (byte == kPause) {
        script.push_back({});
      } else {
        script.push_back({InputKind::kByte, static_cast<unsigned char>(byte)});
      }
    }
    for (int code : codes) script.push_back({InputKind::kCode, code});
    input.read = [this](int) {
      if (script.empty()) return RawInput{};
      RawInput next = script.front();
      script.pop_front();
      return next;
    };
  }
  // Every key, as the views read them: a first input taken, then its key.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    while (!script.empty() || !input.unread.empty()) {
      RawInput first = NextInput(input, 0);
      if (first.kind == InputKind::kCode) {
        keys.push_back("code " + std::to_string(first.value));
      } else if (first.kind == InputKind::kByte) {
        std::string key = KeyOfByte(input, static_cast<unsigned char>(first.value));
        if (!key.empty()) keys.push_back(key);
      }
    }
    return keys;
  }
};

const std::string kUnknown = ExtendedKey(kUnknownScanCode);

struct ReaderCase {
  const char* what;
  const char* locale;
  std::string bytes;
  std::vector<std::string> keys;
};

TEST(KeyReader, EachSequenceIsOneKeyAndNoKeyIsLostAfterIt) {
  const ReaderCase cases[] = {
      {"letters and Enter", "C", "ab\r", {"a", "b", "\r"}},
      {"Escape alone", "C", std::string("\x1b") + kPause + "1", {"\x1b", "1"}},
      {"Escape twice", "C", std::string("\x1b\x1b") + kPause, {"\x1b", "\x1b"}},
      {"Alt+1 then 2",
       "C",
       "\x1b"
       "12",
       {kUnknown, "2"}},
      {"Alt+x at a prompt", "C", "\x1bxy", {kUnknown, "y"}},
      {"keypad 4 in application mode", "C", "\x1bOt", {"4"}},
      {"F1 then a digit", "C", "\x1b[11~1", {ExtendedKey(59), "1"}},
      {"an OSC reply, then a key", "C", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\A", {kUnknown, "A"}},
      {"an OSC reply ended by BEL",
       "C",
       "\x1b]0;x\a"
       "A",
       {kUnknown, "A"}},
      {"a DCS reply", "C", "\x1bP1$r0m\x1b\\A", {kUnknown, "A"}},
      {"an X10 mouse report", "C", "\x1b[M !!x", {kUnknown, "x"}},
      {"an SGR mouse report", "C", "\x1b[<0;3;4Mx", {kUnknown, "x"}},
      {"Alt+P with keys after it and no end",
       "C",
       std::string("\x1bPab") + kPause,
       {kUnknown, "a", "b"}},
      {"a sequence cut short", "C", std::string("\x1b[1;") + kPause + "x", {kUnknown, "x"}},
      {"e acute in the C locale",
       "C",
       "AB\xC3\xA9"
       "CD\r",
       {"A", "B", "C", "D", "\r"}},
      {"e acute in UTF-8",
       "C.UTF-8",
       "A\xC3\xA9"
       "B",
       {"A", "\x82", "B"}},
      {"a latin-1 byte in UTF-8",
       "C.UTF-8",
       "A\xE9"
       "CD\r",
       {"A", "C", "D", "\r"}},
      {"a lead byte then a pause", "C.UTF-8", std::string("\xC3") + kPause + "x", {"x"}},
      {"a character code page 437 lacks",
       "C.UTF-8",
       "\xE2\x82\xAC"
       "x",
       {"x"}},
      {"Alt+e acute is Escape and the character", "C.UTF-8", "\x1b\xC3\xA9", {"\x1b", "\x82"}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    LocaleScope locale(c.locale);
    if (!locale.available) continue;
    ScriptedInput scripted(c.bytes);
    EXPECT_EQ(scripted.Keys(), c.keys);
  }
}

// A key code the terminal library gives in the middle of a sequence ends it and stays a key.
TEST(KeyReader, AKeyCodeAfterEscapeIsAKeyOfItsOwn) {
  ScriptedInput scripted("\x1b", {300});
  EXPECT_EQ(scripted.Keys(), (std::vector<std::string>{"\x1b", "code 300"}));
}

// The library's string for a code that only began a sequence (a mouse report) is read on.
TEST(KeyReader, ASequenceBegunElsewhereIsReadToItsEnd) {
  for (std::string start : {"[<", "[M"}) {
    ScriptedInput scripted(start == "[<" ? "0;1;1Mx" : " !!x");
    EXPECT_EQ(EscapeKey(scripted.input, start), kUnknown) << start;
    EXPECT_EQ(scripted.Keys(), std::vector<std::string>{"x"}) << start;
  }
}

}  // namespace
}  // namespace vintrel
