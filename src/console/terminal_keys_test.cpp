#include "console/terminal_keys.h"

#include <gtest/gtest.h>

#include "console/key_decoder.h"

namespace vintrel {
namespace {

struct CodeCase {
  const char* terminal;
  const char* name;      // the library's name of the code it gives
  const char* sequence;  // what the terminal's description binds to that code
  std::string expected;
};

// The codes the library gives for the keys operators press, as each terminal's description
// names them.
const CodeCase kCodes[] = {
    {"xterm", "KEY_C1", "\x1bOq", "1"},
    {"xterm", "kc2", "\x1bOr", "2"},
    {"xterm", "KEY_C3", "\x1bOs", "3"},
    {"xterm", "kb1", "\x1bOt", "4"},
    {"xterm", "KEY_B2", "\x1bOu", "5"},
    {"xterm", "kb3", "\x1bOv", "6"},
    {"xterm", "KEY_A1", "\x1bOw", "7"},
    {"xterm", "ka2", "\x1bOx", "8"},
    {"xterm", "KEY_A3", "\x1bOy", "9"},
    {"xterm", "kpZRO", "\x1bOp", "0"},
    {"xterm", "kpADD", "\x1bOk", "+"},
    {"xterm", "kpDOT", "\x1bOn", "."},
    {"xterm", "KEY_ENTER", "\x1bOM", "\r"},
    {"xterm", "KEY_SR (Shift-Up)", "\x1b[1;2A", ExtendedKey(72)},
    {"xterm", "kDC5 (Ctrl-Delete)", "\x1b[3;5~", ExtendedKey(83)},
    {"PuTTY", "KEY_C1", "\x1bOp", "0"},
    {"PuTTY", "KEY_A1", "\x1bOq", "1"},
    {"PuTTY", "kp4", "\x1bOt", "4"},
    {"PuTTY", "kp9", "\x1bOy", "9"},
    {"PuTTY", "kpADD", "\x1bOl", "+"},
    {"PuTTY", "kpDIV", "\x1bOQ", "/"},
    {"PuTTY", "kpMUL", "\x1bOR", "*"},
    {"PuTTY", "kpSUB", "\x1bOS", "-"},
    {"PuTTY", "kpNUM", "\x1bOP", ExtendedKey(59)},
    {"PuTTY", "KEY_SR", "\x1b[A", ExtendedKey(72)},
    {"PuTTY", "KEY_SF", "\x1b[B", ExtendedKey(80)},
    {"PuTTY", "KEY_HOME", "\x1b[1~", ExtendedKey(71)},
    {"VT100", "KEY_C1", "\x1bOp", "0"},
    {"VT100", "KEY_F(5)", "\x1bOt", "4"},
    {"VT100", "KEY_F(8)", "\x1bOl", ","},
    {"VT100", "KEY_F(10)", "\x1bOx", "8"},
    {"VT100", "KEY_C3", "\x1bOn", "."},
    {"VT220", "KEY_FIND", "\x1b[1~", ExtendedKey(71)},
    {"VT220", "KEY_SELECT", "\x1b[4~", ExtendedKey(79)},
    {"rxvt-unicode", "KEY_FIND", "\x1b[1~", ExtendedKey(71)},
    {"rxvt-unicode", "KEY_SELECT", "\x1b[4~", ExtendedKey(79)},
    {"rxvt-unicode", "KEY_HOME", "\x1b[7~", ExtendedKey(71)},
    {"Linux console", "KEY_B2", "\x1b[G", ExtendedKey(kUnknownScanCode)},
    {"Linux console", "KEY_F(1)", "\x1b[[A", ExtendedKey(59)},
    {"any", "KEY_BACKSPACE", "\x7f", "\x08"},
    {"any", "a code with no sequence", "", "\x08"},
};

TEST(DecodedKey, EachTerminalsCodesAreTheKeysItsBytesStandFor) {
  for (const CodeCase& c : kCodes) {
    SCOPED_TRACE(std::string(c.terminal) + " " + c.name);
    TerminalInput input;
    input.read = [](int) { return RawInput{}; };
    EXPECT_EQ(DecodedKey(input, c.name, c.sequence, "\x08"), c.expected);
    EXPECT_TRUE(input.unread.empty());
  }
}

// The library gives KEY_MOUSE for the report's first bytes and leaves the rest unread: the rest
// is read whole, and the key after it is a key of its own.
TEST(DecodedKey, AMouseReportTheLibraryBeganIsReadToItsEnd) {
  const struct {
    const char* sequence;
    std::string rest;
  } cases[] = {{"\x1b[M", " !!x"}, {"\x1b[<", "0;12;5Mx"}};
  for (const auto& c : cases) {
    std::deque<char> bytes(c.rest.begin(), c.rest.end());
    TerminalInput input;
    input.read = [&bytes](int) {
      if (bytes.empty()) return RawInput{};
      RawInput next{InputKind::kByte, static_cast<unsigned char>(bytes.front())};
      bytes.pop_front();
      return next;
    };
    EXPECT_EQ(DecodedKey(input, "KEY_MOUSE", c.sequence, ""), ExtendedKey(kUnknownScanCode));
    EXPECT_EQ(NextInput(input, 0), (RawInput{InputKind::kByte, 'x'})) << c.sequence;
  }
}

}  // namespace
}  // namespace vintrel
