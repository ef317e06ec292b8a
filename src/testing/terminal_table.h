#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "testing/import_fixture.h"
#include "testing/tmux_driver.h"
#include "testing/wait_until.h"

// The terminals operators run the program on, for the end-to-end tests in tmux: each TERM with
// the bytes its terminal really sends for the keypad (in the mode the program leaves it in) and
// for Home, End and Up, and a session in a tmux pane of a chosen size that follows the screens
// whichever view the TERM gets.

namespace vintrel {

// One key of the keypad: the bytes it sends and what it types.
struct KeypadKey {
  const char* bytes;  // hex, for tmux send-keys -H
  char typed;
};

// The application keypad of xterm, rxvt, GNU screen and tmux (digits, + - * / . and Enter).
inline const std::vector<KeypadKey> kXtermKeypad = {
    {"1b 4f 70", '0'}, {"1b 4f 71", '1'}, {"1b 4f 72", '2'}, {"1b 4f 73", '3'},
    {"1b 4f 74", '4'}, {"1b 4f 75", '5'}, {"1b 4f 76", '6'}, {"1b 4f 77", '7'},
    {"1b 4f 78", '8'}, {"1b 4f 79", '9'}, {"1b 4f 6b", '+'}, {"1b 4f 6d", '-'},
    {"1b 4f 6a", '*'}, {"1b 4f 6f", '/'}, {"1b 4f 6e", '.'}, {"1b 4f 4d", '\r'}};
// PuTTY's: the VT100's codes, + on the VT100's comma, / * - on PF2 to PF4.
inline const std::vector<KeypadKey> kPuttyKeypad = {
    {"1b 4f 70", '0'}, {"1b 4f 71", '1'}, {"1b 4f 72", '2'}, {"1b 4f 73", '3'},
    {"1b 4f 74", '4'}, {"1b 4f 75", '5'}, {"1b 4f 76", '6'}, {"1b 4f 77", '7'},
    {"1b 4f 78", '8'}, {"1b 4f 79", '9'}, {"1b 4f 6c", '+'}, {"1b 4f 53", '-'},
    {"1b 4f 52", '*'}, {"1b 4f 51", '/'}, {"1b 4f 6e", '.'}, {"1b 4f 4d", '\r'}};
// The VT100's and VT220's: digits, minus, comma, period and Enter.
inline const std::vector<KeypadKey> kVt100Keypad = {
    {"1b 4f 70", '0'}, {"1b 4f 71", '1'}, {"1b 4f 72", '2'}, {"1b 4f 73", '3'}, {"1b 4f 74", '4'},
    {"1b 4f 75", '5'}, {"1b 4f 76", '6'}, {"1b 4f 77", '7'}, {"1b 4f 78", '8'}, {"1b 4f 79", '9'},
    {"1b 4f 6d", '-'}, {"1b 4f 6c", ','}, {"1b 4f 6e", '.'}, {"1b 4f 4d", '\r'}};
// A keypad in numeric mode (the Linux console: its description never switches it).
inline const std::vector<KeypadKey> kNumericKeypad = {
    {"30", '0'}, {"31", '1'}, {"32", '2'}, {"33", '3'}, {"34", '4'}, {"35", '5'},
    {"36", '6'}, {"37", '7'}, {"38", '8'}, {"39", '9'}, {"2b", '+'}, {"2d", '-'},
    {"2a", '*'}, {"2f", '/'}, {"2e", '.'}, {"0d", '\r'}};

struct Terminal {
  const char* term;  // nullptr: TERM unset
  bool plain;        // the program runs in plain mode on it
  bool needsNcursesTerm;
  const std::vector<KeypadKey>* keypad;
  const char* home;  // hex bytes of Home, End and Up at the look-back wait
  const char* end;
  const char* up;
};

// Plain-mode terminals get the xterm keypad: a full-screen program before may have left the
// terminal in application mode, and plain mode must read those keys too.
inline const Terminal kTerminals[] = {
    {"xterm", false, false, &kXtermKeypad, "1b 4f 48", "1b 4f 46", "1b 4f 41"},
    {"xterm-256color", false, false, &kXtermKeypad, "1b 4f 48", "1b 4f 46", "1b 4f 41"},
    {"screen", false, false, &kXtermKeypad, "1b 5b 31 7e", "1b 5b 34 7e", "1b 4f 41"},
    {"tmux-256color", false, false, &kXtermKeypad, "1b 5b 31 7e", "1b 5b 34 7e", "1b 4f 41"},
    {"linux", false, false, &kNumericKeypad, "1b 5b 31 7e", "1b 5b 34 7e", "1b 5b 41"},
    {"vt100", false, false, &kVt100Keypad, "1b 5b 48", "1b 5b 46", "1b 4f 41"},
    {"vt220", false, false, &kVt100Keypad, "1b 5b 31 7e", "1b 5b 34 7e", "1b 5b 41"},
    {"rxvt-unicode", false, true, &kXtermKeypad, "1b 5b 31 7e", "1b 5b 34 7e", "1b 5b 41"},
    {"putty", false, true, &kPuttyKeypad, "1b 5b 31 7e", "1b 5b 34 7e", "1b 5b 41"},
    {"putty-256color", false, true, &kPuttyKeypad, "1b 5b 31 7e", "1b 5b 34 7e", "1b 5b 41"},
    {"dumb", true, false, &kXtermKeypad, "1b 5b 48", "1b 5b 46", "1b 5b 41"},
    {nullptr, true, false, &kXtermKeypad, "1b 5b 48", "1b 5b 46", "1b 5b 41"},
    // No terminfo on any machine: plain mode, and a line that says why.
    {"xterm-kitty", true, false, &kXtermKeypad, "1b 5b 48", "1b 5b 46", "1b 5b 41"},
};

// Test names say the terminal, not its bytes.
inline void PrintTo(const Terminal& terminal, std::ostream* out) {
  *out << (terminal.term != nullptr ? terminal.term : "TERM unset");
}

struct TerminalSize {
  int columns;
  int lines;
};
inline const TerminalSize kSizes[] = {{80, 25}, {80, 24}, {80, 20}, {79, 25}, {60, 20}};
inline void PrintTo(const TerminalSize& size, std::ostream* out) {
  *out << size.columns << "x" << size.lines;
}

using TerminalCase = std::tuple<Terminal, TerminalSize>;

inline std::string TermName(const Terminal& terminal) {
  std::string name = terminal.term != nullptr ? terminal.term : "unset";
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}
inline std::string TerminalCaseName(const testing::TestParamInfo<TerminalCase>& info) {
  const TerminalSize size = std::get<1>(info.param);
  return TermName(std::get<0>(info.param)) + "_" + std::to_string(size.columns) + "x" +
         std::to_string(size.lines);
}
inline std::string TerminalName(const testing::TestParamInfo<Terminal>& info) {
  return TermName(info.param);
}

inline bool TerminfoInstalled(const char* term) {
  return std::system(("infocmp " + std::string(term) + " >/dev/null 2>&1").c_str()) == 0;
}

// Skips a case whose terminal is not usable here.
#define SKIP_WITHOUT_TERMINAL(terminal)                                          \
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";                 \
  if ((terminal).needsNcursesTerm && !TerminfoInstalled((terminal).term))        \
  GTEST_SKIP() << "no terminfo for " << (terminal).term << " (.ci/run installs " \
               << "ncurses-term)"

inline std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The real program in a tmux pane, on a board directory with two of today's transfers in the
// database and one more in the log (or the database given).
struct TerminalSession {
  BoardDirectory board;
  TmuxDriver tmux;
  Terminal terminal;

  // `locale` is the environment's locale settings.
  TerminalSession(const Terminal& on, TerminalSize size,
                  const std::string& locale = "LC_ALL=C.UTF-8", const std::string& database = "")
      : terminal(on) {
    WriteWholeFile(kDatabaseName,
                   !database.empty() ? database
                                     : RecordsFor({"(D),JOHN SMITH,03-15-2026,09:05,ABC.ZIP,B,1,1",
                                                   "(U),JANE DOE,03-15-2026,10:30,DEF.ZIP,A,1,2"}));
    WriteWholeFile(board.log, ArchiveFor({"(D),BOB,03-15-2026,12:00,GHI.ZIP,A,1,2"}));
    tmux.columns = size.columns;
    tmux.lines = size.lines;
    tmux.Start(board.directory.path.string(), "clear; " + Environment(locale) +
                                                  " VINTREL_TODAY=03-15-2026 " + VINTREL_BINARY +
                                                  "; echo exit-status=$? > status.txt; echo AFTER");
  }
  std::string Environment(const std::string& locale) const {
    return std::string("env -u LC_ALL -u LC_CTYPE -u LANG ") +
           (terminal.term != nullptr ? "TERM=" + std::string(terminal.term) : "-u TERM") + " " +
           locale;
  }
  std::string Status() const { return WaitForFile("status.txt"); }
  std::string Screen() const { return tmux.Screen(); }
  std::string All() const { return tmux.Screen(true); }
  // The same with the lines the terminal wrapped joined again.
  std::string AllJoined() const { return tmux.Tmux("capture-pane -p -J -S - -t main"); }
  void Send(const std::string& hex) const { tmux.Bytes(hex); }
  void Keypad(char typed) const {
    for (const KeypadKey& key : *terminal.keypad) {
      if (key.typed == typed) Send(key.bytes);
    }
  }

  // How often `text` was shown so far: plain mode writes each screen below the one before, so a
  // screen that comes again is told by one more of its texts in the pane's history.
  std::size_t Shown(const std::string& text) const {
    return terminal.plain ? Occurrences(All(), text) : 0;
  }
  // Waits for a screen with `text` after `before` (from Shown); the full-screen view replaces the
  // screen, so there the text only needs to be on it.
  bool WaitForNext(const std::string& text, std::size_t before) const {
    return WaitUntil([&] {
      return terminal.plain ? Occurrences(All(), text) > before
                            : Screen().find(text) != std::string::npos;
    });
  }
  // Sends `hex` and waits for the next screen with `text`.
  bool SendAndWaitFor(const std::string& hex, const std::string& text) const {
    std::size_t before = Shown(text);
    Send(hex);
    return WaitForNext(text, before);
  }

  // The answer shown after the last `prompt` on the screen and one blank, without trailing blanks.
  std::string Answer(const std::string& prompt) const {
    const std::string screen = Screen();
    const std::size_t at = screen.rfind(prompt);
    if (at == std::string::npos) return "<no prompt>";
    std::string answer = screen.substr(at + prompt.size());
    answer = answer.substr(0, answer.find('\n'));
    if (!answer.empty() && answer.front() == ' ') answer.erase(0, 1);
    while (!answer.empty() && answer.back() == ' ') answer.pop_back();
    return answer;
  }
  bool WaitForAnswer(const std::string& prompt, const std::string& expected) const {
    return WaitUntil([&] { return Answer(prompt) == expected; });
  }
};

}  // namespace vintrel
