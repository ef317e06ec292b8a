#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cwchar>
#include <deque>

#include "console/key_reader.h"
#include "console/screen.h"
#include "console/terminal_viewport.h"

// The console floor's one mutable record: the real terminal that this process drives. Everything
// else of the console travels in the Console passed to every routine; this cannot, because the
// terminal library keeps its one terminal per process in globals of its own, and because the
// terminal's mode must be given back at exit, where nothing can be passed. terminal_view.cpp and
// plain_view.cpp keep here what lasts between their calls, and nothing elsewhere.

struct screen;  // the terminal library's SCREEN

namespace vintrel {

struct Console;

// The full-screen view while it runs (terminal_view.cpp).
struct TerminalViewState {
  bool running = false;
  screen* terminal = nullptr;
  const Console* console = nullptr;
  std::array<wchar_t, 256> glyphs{};  // what each byte is drawn as in the current locale
  Viewport view;                      // the part of the screen the terminal shows
  std::array<std::array<std::uint8_t, Screen::kColumns>, Screen::kRows> drawn{};
  std::array<bool, Screen::kRows> rowDrawn{};
  int cursorShown = -1;  // as last set: 0 hidden, 1 shown, -1 unknown
  std::chrono::steady_clock::time_point lastPaint{};
  std::uint64_t paintedChanges = 0;  // the screen's change count at the last paint
  KeyQueue keys;
  TerminalInput input;  // the library's reads, and what was read past the end of a key
};

// A terminal's own mode while the plain view reads single keys from it (plain_view.cpp).
// The job-control handlers read it too.
struct SavedTerminalMode {
  volatile std::sig_atomic_t saved = false;
  int fd = -1;
  termios mode{};
  termios singleKeys{};  // the mode the plain view reads in, set again after a stop
  volatile std::sig_atomic_t continued = false;  // a SIGCONT came: the screen is written again
  struct sigaction stopAction {};                // what SIGTSTP and SIGCONT did before
  struct sigaction continueAction {};
  bool restoredAtExit = false;  // the exit hook that gives it back is registered
};

struct TerminalState {
  TerminalViewState view;
  SavedTerminalMode plainMode;
};

inline TerminalState& Terminal() {
  static TerminalState state;
  return state;
}

}  // namespace vintrel
