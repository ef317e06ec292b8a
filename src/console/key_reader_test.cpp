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

namespace vintrel {
namespace {

using Clock = std::chrono::steady_clock;

// A terminal whose keys have all been typed ahead, and a clock that a test moves by hand.
struct TypedAhead {
  std::deque<std::string> typed;
  int reads = 0;
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
  KeyQueue queue;

  KeyReader Reader() {
    return [this](std::deque<std::string>& keys, bool) {
      ++reads;
      while (!typed.empty()) {
        keys.push_back(typed.front());
        typed.pop_front();
      }
    };
  }
  std::string Poll() { return NextQueuedKey(queue, false, now, Reader()); }
  std::string Read() { return NextQueuedKey(queue, true, now, Reader()); }
};

// A listing polls before each record and, after a key, waits for the key that resumes it.
std::vector<std::string> ListingWithPauses(TypedAhead& terminal, int records) {
  std::vector<std::string> seen;
  for (int record = 0; record < records; ++record) {
    std::string key = terminal.Poll();
    if (key.empty()) continue;
    seen.push_back("pause " + key);
    seen.push_back("resume " + terminal.Read());
  }
  return seen;
}

TEST(KeyQueue, TypedAheadKeysActAsIfEachCameOnItsOwnPass) {
  TypedAhead terminal;
  terminal.typed = {"x", "y", "z", "w", "9", "q"};
  // The clock does not move: every poll after the first is within the poll interval.
  EXPECT_EQ(ListingWithPauses(terminal, 4),
            (std::vector<std::string>{"pause x", "resume y", "pause z", "resume w", "pause 9",
                                      "resume q"}));
  EXPECT_EQ(terminal.reads, 1) << "one read brought all six keys";
}

TEST(KeyQueue, APollReadsTheTerminalAtMostOncePerInterval) {
  TypedAhead terminal;
  EXPECT_EQ(terminal.Poll(), "");
  terminal.typed = {"a"};
  EXPECT_EQ(terminal.Poll(), "") << "within the interval the terminal is not asked";
  EXPECT_EQ(terminal.reads, 1);
  terminal.now += kPollInterval;
  EXPECT_EQ(terminal.Poll(), "a");
  EXPECT_EQ(terminal.reads, 2);
}

TEST(KeyQueue, AWaitAlwaysReadsWhenNothingIsQueued) {
  TypedAhead terminal;
  EXPECT_EQ(terminal.Poll(), "");
  terminal.typed = {"b", "c"};
  EXPECT_EQ(terminal.Read(), "b");
  EXPECT_EQ(terminal.Poll(), "c") << "taken from the queue without a read";
  EXPECT_EQ(terminal.reads, 2);
}

}  // namespace
}  // namespace vintrel
