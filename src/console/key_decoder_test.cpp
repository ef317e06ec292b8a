#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace vintrel {
namespace {

struct SequenceCase {
  const char* terminal;
  const char* key;
  std::string afterEscape;  // the bytes after ESC
  std::string expected;     // what the program gets
};

std::string Pc(int scanCode) {
  return ExtendedKey(scanCode);
}

// What each terminal sends for each key, in both cursor-key and both keypad modes.
const SequenceCase kSequences[] = {
    {"xterm", "F1", "OP", Pc(59)},
    {"xterm", "F2", "OQ", Pc(60)},
    {"xterm", "F3", "OR", Pc(61)},
    {"xterm", "F4", "OS", Pc(62)},
    {"xterm", "F5", "[15~", Pc(63)},
    {"xterm", "F6", "[17~", Pc(64)},
    {"xterm", "F7", "[18~", Pc(65)},
    {"xterm", "F8", "[19~", Pc(66)},
    {"xterm", "F9", "[20~", Pc(67)},
    {"xterm", "F10", "[21~", Pc(68)},
    {"xterm", "F11", "[23~", Pc(133)},
    {"xterm", "F12", "[24~", Pc(134)},
    {"xterm", "Up", "[A", Pc(72)},
    {"xterm", "Down", "[B", Pc(80)},
    {"xterm", "Right", "[C", Pc(77)},
    {"xterm", "Left", "[D", Pc(75)},
    {"xterm", "Up (application cursor)", "OA", Pc(72)},
    {"xterm", "Left (application cursor)", "OD", Pc(75)},
    {"xterm", "Home", "[H", Pc(71)},
    {"xterm", "End", "[F", Pc(79)},
    {"xterm", "Home (application cursor)", "OH", Pc(71)},
    {"xterm", "End (application cursor)", "OF", Pc(79)},
    {"xterm", "Insert", "[2~", Pc(82)},
    {"xterm", "Delete", "[3~", Pc(83)},
    {"xterm", "PgUp", "[5~", Pc(73)},
    {"xterm", "PgDn", "[6~", Pc(81)},
    {"xterm", "Ctrl-Up", "[1;5A", Pc(72)},
    {"xterm", "Shift-F5", "[15;2~", Pc(63)},
    {"xterm", "Shift-F1", "[1;2P", Pc(59)},
    {"xterm", "Shift-Tab", "[Z", Pc(15)},
    {"PuTTY", "F1", "[11~", Pc(59)},
    {"PuTTY", "F2", "[12~", Pc(60)},
    {"PuTTY", "F3", "[13~", Pc(61)},
    {"PuTTY", "F4", "[14~", Pc(62)},
    {"PuTTY", "F5", "[15~", Pc(63)},
    {"PuTTY", "F12", "[24~", Pc(134)},
    {"PuTTY", "Home", "[1~", Pc(71)},
    {"PuTTY", "End", "[4~", Pc(79)},
    {"Linux console", "F1", "[[A", Pc(59)},
    {"Linux console", "F2", "[[B", Pc(60)},
    {"Linux console", "F3", "[[C", Pc(61)},
    {"Linux console", "F4", "[[D", Pc(62)},
    {"Linux console", "F5", "[[E", Pc(63)},
    {"Linux console", "F6", "[17~", Pc(64)},
    {"Linux console", "Home", "[1~", Pc(71)},
    {"Linux console", "End", "[4~", Pc(79)},
    {"Linux console", "keypad 5", "[G", Pc(kUnknownScanCode)},
    {"rxvt", "Home", "[7~", Pc(71)},
    {"rxvt", "End", "[8~", Pc(79)},
    {"VT100", "PF1", "OP", Pc(59)},
    {"VT100", "PF4", "OS", Pc(62)},
    {"VT100", "Up", "OA", Pc(72)},
    {"tmux", "F5", "[15~", Pc(63)},
    {"tmux", "F10", "[21~", Pc(68)},
    {"tmux", "Home", "[1~", Pc(71)},
    {"tmux", "End", "[4~", Pc(79)},
    {"tmux", "Insert", "[2~", Pc(82)},
    {"tmux", "PgUp", "[5~", Pc(73)},
    {"GNU screen", "Delete", "[3~", Pc(83)},
    {"GNU screen", "PgDn", "[6~", Pc(81)},
    // The application keypad (VT100, tmux, GNU screen, xterm after DECKPAM).
    {"keypad", "0", "Op", "0"},
    {"keypad", "1", "Oq", "1"},
    {"keypad", "2", "Or", "2"},
    {"keypad", "3", "Os", "3"},
    {"keypad", "4", "Ot", "4"},
    {"keypad", "5", "Ou", "5"},
    {"keypad", "6", "Ov", "6"},
    {"keypad", "7", "Ow", "7"},
    {"keypad", "8", "Ox", "8"},
    {"keypad", "9", "Oy", "9"},
    {"keypad", "Enter", "OM", "\r"},
    {"keypad", "+", "Ok", "+"},
    {"keypad", "-", "Om", "-"},
    {"keypad", "*", "Oj", "*"},
    {"keypad", "/", "Oo", "/"},
    {"keypad", ".", "On", "."},
    {"keypad", ",", "Ol", ","},
    {"keypad", "=", "OX", "="},
    // Sequences that name no key still make one key, never typed characters.
    {"xterm", "focus in", "[I", Pc(kUnknownScanCode)},
    {"any", "unknown tilde key", "[99~", Pc(kUnknownScanCode)},
    {"any", "private mode reply", "[?1;2c", Pc(kUnknownScanCode)},
    {"any", "with an intermediate byte", "[1 q", Pc(kUnknownScanCode)},
    {"any", "unknown SS3 key", "Oz", Pc(kUnknownScanCode)},
    {"old xterm", "Shift-F1", "O2P", Pc(59)},
    {"old xterm", "Ctrl-Up", "O5A", Pc(72)},
    // Mouse reports, though the program never asks for them: a terminal left in mouse mode.
    {"xterm", "X10 mouse report", "[M !!", Pc(kUnknownScanCode)},
    {"xterm", "X10 mouse report past column 95", "[M \xe0\x21", Pc(kUnknownScanCode)},
    {"xterm", "SGR mouse press", "[<0;12;5M", Pc(kUnknownScanCode)},
    {"xterm", "SGR mouse release", "[<0;12;5m", Pc(kUnknownScanCode)},
    // Answers to queries, read to their terminator.
    {"xterm", "OSC colour reply", "]11;rgb:ffff/ffff/ffff\x1b\\", Pc(kUnknownScanCode)},
    {"xterm", "OSC title ended by BEL", "]0;title\a", Pc(kUnknownScanCode)},
    {"xterm", "DCS reply", "P1$r0m\x1b\\", Pc(kUnknownScanCode)},
    {"any", "APC string", "_x\x1b\\", Pc(kUnknownScanCode)},
    // Alt and a printable key (the terminal's meta sends ESC): chooses nothing, types nothing.
    {"any", "Alt+1", "1", Pc(kUnknownScanCode)},
    {"any", "Alt+9", "9", Pc(kUnknownScanCode)},
    {"any", "Alt+x", "x", Pc(kUnknownScanCode)},
    {"any", "Alt+Space", " ", Pc(kUnknownScanCode)},
};

TEST(DecodeEscapeSequence, EveryTerminalsKeysGiveOneKey) {
  for (const SequenceCase& sequence : kSequences) {
    SCOPED_TRACE(std::string(sequence.terminal) + " " + sequence.key);
    // Every shorter part asks for more: nothing is decided before the sequence is whole.
    for (std::size_t length = 0; length < sequence.afterEscape.size(); ++length) {
      EXPECT_FALSE(DecodeEscapeSequence(sequence.afterEscape.substr(0, length)).complete) << length;
    }
    EscapeDecoding decoded = DecodeEscapeSequence(sequence.afterEscape + "1");
    ASSERT_TRUE(decoded.complete);
    EXPECT_EQ(decoded.key, sequence.expected);
    EXPECT_EQ(decoded.used, sequence.afterEscape.size()) << "the following key stays its own";
  }
}

TEST(DecodeEscapeSequence, EscapeBeforeAControlByteOrAnotherEscapeIsEscapeAlone) {
  for (std::string after : {"\x1b", "\r", "\x7f", "\xc3"}) {
    EscapeDecoding decoded = DecodeEscapeSequence(after);
    ASSERT_TRUE(decoded.complete) << after;
    EXPECT_EQ(decoded.key, "\x1b");
    EXPECT_EQ(decoded.used, 0u);
  }
}

TEST(DecodeEscapeSequence, AByteThatCannotGoOnEndsTheSequenceAndStaysAKey) {
  EscapeDecoding decoded = DecodeEscapeSequence("[1\r");
  ASSERT_TRUE(decoded.complete);
  EXPECT_EQ(decoded.key, Pc(kUnknownScanCode));
  EXPECT_EQ(decoded.used, 2u);  // the Enter is left for the next key
}

// When no more bytes come in time, the key takes what a terminal would have sent: the whole of a
// sequence cut short, but of a string never ended only Alt and its introducer, so that keys typed
// after Alt+P or Alt+] are not lost.
TEST(DecodeEscapeSequence, WhatASequenceCutShortTakes) {
  const struct {
    std::string afterEscape;
    std::size_t used;
  } cases[] = {
      {"", 0},     {"[", 1},  {"[1;", 3}, {"O", 1},        {"O2", 2},
      {"[M !", 4}, {"[[", 2}, {"P", 1},   {"]0;title", 1}, {"]0;title\x1b", 1},
  };
  for (const auto& c : cases) {
    EscapeDecoding decoded = DecodeEscapeSequence(c.afterEscape);
    EXPECT_FALSE(decoded.complete) << c.afterEscape;
    EXPECT_EQ(decoded.usedIfCutShort, c.used) << c.afterEscape;
  }
}

TEST(DecodeEscapeSequence, AnEscapeInAStringEndsItAndStartsTheNextKey) {
  EscapeDecoding decoded = DecodeEscapeSequence("]0;x\x1b[A");
  ASSERT_TRUE(decoded.complete);
  EXPECT_EQ(decoded.key, Pc(kUnknownScanCode));
  EXPECT_EQ(decoded.used, 4u);
}

TEST(DecodeEscapeSequence, AStringOrParametersWithoutEndAreCutAtTheLongestLength) {
  for (std::string start : {"]", "[", "P"}) {
    std::string afterEscape = start + std::string(kLongestString - 1, '1');
    EXPECT_FALSE(DecodeEscapeSequence(afterEscape.substr(0, kLongestString - 1)).complete);
    EscapeDecoding decoded = DecodeEscapeSequence(afterEscape);
    ASSERT_TRUE(decoded.complete) << start;
    EXPECT_EQ(decoded.used, kLongestString) << start;
  }
}

}  // namespace
}  // namespace vintrel
