#include "console/terminal_view.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <deque>

#include "console/key_decoder.h"
#include "console/key_reader.h"
#include "console/terminal_keys.h"
#include "console/terminal_main_screen.h"
#include "console/terminal_state.h"
#include "console/terminal_viewport.h"
#include "platform/cp437.h"
#include "platform/errno_mapping.h"
#include "platform/failure.h"
#include "platform/failure_record.h"
#include "platform/interrupt.h"
#include "platform/locale_text.h"

// The library's function-like macros (clear, move, timeout ...) would clash with member calls.
#define NCURSES_NOMACROS
#include <curses.h>

namespace vintrel {

namespace {

using Clock = std::chrono::steady_clock;

// Progress repaints are at most this often; the program may print much faster than a terminal
// shows.
constexpr auto kProgressInterval = std::chrono::milliseconds(40);
// A wait wakes up this often to look for a signal.
constexpr int kWaitMilliseconds = 100;
// A wait that returns at once with nothing, again and again, means the terminal is gone.
constexpr int kDeadInputLimit = 50;
constexpr auto kDeadInputTime = std::chrono::milliseconds(5);

// What lasts between calls, in the console's one record of the real terminal.
TerminalViewState& state = Terminal().view;

// A glyph the locale cannot encode (a terminal that is not UTF-8) is drawn as its ASCII stand-in.
void ChooseGlyphs() {
  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = Cp437Glyph(static_cast<std::uint8_t>(byte));
    state.glyphs[byte] = static_cast<wchar_t>(
        LocaleShowsGlyph(glyph) ? glyph : Cp437StandIn(static_cast<std::uint8_t>(byte)));
  }
}

void PutGlyph(int line, int column, wchar_t glyph, attr_t attributes = A_NORMAL) {
  wchar_t text[2] = {glyph, L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attributes, 0, nullptr);
  // The bottom-right cell of the terminal reports an error (the cursor cannot move on) although
  // the glyph is placed.
  mvadd_wch(line, column, &cell);
}

bool CutOff(const std::array<std::uint8_t, Screen::kColumns>& cells, int shown) {
  for (int column = shown; column < Screen::kColumns; ++column) {
    if (cells[column] != ' ' && cells[column] != 0) return true;
  }
  return false;
}

void DrawRow(const Screen& screen, int row) {
  const auto& cells = screen.cells[row];
  const int line = row - state.view.top;
  const int shown = state.view.columns;
  for (int column = 0; column < shown; ++column)
    PutGlyph(line, column, state.glyphs[cells[column]]);
  if (shown < Screen::kColumns && CutOff(cells, shown)) {
    PutGlyph(line, shown - 1, static_cast<wchar_t>(kCutOffMark), A_REVERSE);
  }
}

// A view that moved or changed its size is drawn afresh.
void FollowCursor(const Screen& screen) {
  Viewport view =
      ChooseViewport(LINES, COLS, screen.askingRow > 0 ? screen.askingRow : screen.cursorRow);
  if (view == state.view) return;
  state.view = view;
  clear();
  state.rowDrawn.fill(false);
  if (view.noticeLine >= 0) {
    std::string notice = SizeNotice(LINES, COLS);
    for (std::size_t i = 0; i < notice.size(); ++i) {
      PutGlyph(view.noticeLine, static_cast<int>(i), static_cast<wchar_t>(notice[i]), A_REVERSE);
    }
  }
}

void Paint(const Screen& screen) {
  FollowCursor(screen);
  const int top = state.view.top;
  for (int row = top; row < top + state.view.rows; ++row) {
    if (state.rowDrawn[row] && state.drawn[row] == screen.cells[row]) continue;
    DrawRow(screen, row);
    state.drawn[row] = screen.cells[row];
    state.rowDrawn[row] = true;
  }
  int shown = !screen.cursorHidden || screen.readingLine ? 1 : 0;
  if (shown != state.cursorShown) {
    curs_set(shown);
    state.cursorShown = shown;
  }
  move(std::clamp(screen.cursorRow - 1 - top, 0, state.view.rows - 1),
       std::clamp(screen.cursorColumn - 1, 0, state.view.columns - 1));
  refresh();
  state.lastPaint = Clock::now();
  state.paintedChanges = screen.changes;
}

void Show(const Screen& screen, ShowReason reason) {
  if (!state.running) return;
  if (reason == ShowReason::kProgress && Clock::now() - state.lastPaint < kProgressInterval) return;
  // Before a file operation that may block, whatever changed goes out whatever the rate.
  if (reason == ShowReason::kBeforeBlocking && screen.changes == state.paintedChanges) return;
  Paint(screen);
}

void RepaintAll() {
  state.view = Viewport{-1, 0, 0, -1};  // no view yet: the next paint draws everything
  state.cursorShown = -1;
  Paint(state.console->screen);
}

// One read of the library, in bytes: the program decodes characters itself, so that a byte the
// locale cannot decode costs no more than itself.
RawInput ReadLibrary(int milliseconds) {
  timeout(milliseconds);
  int value = wgetch(stdscr);
  if (value == ERR) return {};
  if (value >= KEY_MIN) return {InputKind::kCode, value};
  return {InputKind::kByte, value & 0xFF};
}

// The program's bytes for one read; empty when it is no key (a resize, a character that code page
// 437 lacks).
std::string KeyOf(const RawInput& input) {
  if (input.kind == InputKind::kCode) {
    if (input.value == KEY_RESIZE) {
      RepaintAll();
      return "";
    }
    return TerminalCodeKey(state.input, input.value);
  }
  switch (input.value) {
    case '\n':
    case '\r':
      return "\r";
    case 8:
    case 127:
      return "\x08";
    default:
      // Tab, Escape and the Ctrl-letters are the bytes the PC keyboard gives for them.
      return KeyOfByte(state.input, static_cast<unsigned char>(input.value));
  }
}

// Moves every key the terminal holds into the queue; with wait, first waits for one.
void ReadTerminal(std::deque<std::string>& keys, bool wait) {
  int quickEmptyReturns = 0;
  for (;;) {
    CheckInterrupt();
    const bool block = wait && keys.empty();
    auto started = Clock::now();
    RawInput input = NextInput(state.input, block ? kWaitMilliseconds : 0);
    CheckInterrupt();
    if (input.kind == InputKind::kNone) {
      if (!block) return;
      if (Clock::now() - started >= kDeadInputTime) {
        quickEmptyReturns = 0;
      } else if (++quickEmptyReturns >= kDeadInputLimit) {
        // The view runs on a terminal: input that keeps ending at once is a line that is gone.
        RaiseHangUp();
      }
      continue;
    }
    quickEmptyReturns = 0;
    std::string key = KeyOf(input);
    if (!key.empty()) keys.push_back(std::move(key));
  }
}

std::string NextKey(bool wait) {
  if (!state.running) RaiseFailure(kInputPastEndOfFile);
  CheckInterrupt();
  const auto now = Clock::now();
  // A listing that goes long without printing polls all the while: what it printed last still
  // reaches the terminal at the progress rate.
  if (!wait && now - state.lastPaint >= kProgressInterval &&
      state.console->screen.changes != state.paintedChanges) {
    Paint(state.console->screen);
  }
  return NextQueuedKey(state.keys, wait, now, ReadTerminal);
}

}  // namespace

bool StartTerminalView(Console& console) {
  if (state.running) return true;
  SCREEN* terminal = newterm(nullptr, stdout, stdin);
  if (terminal == nullptr) return false;
  set_term(terminal);
  StayOnMainScreen();
  state = TerminalViewState{};
  state.running = true;
  state.terminal = terminal;
  state.console = &console;
  state.input.read = ReadLibrary;
  ChooseGlyphs();
  cbreak();  // not raw: Ctrl-C stays a signal
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);  // all eight bits of a byte: the locale's characters are decoded here
  set_escdelay(kEscapeFollowMilliseconds);
  console.show = Show;
  console.nextKey = NextKey;
  console.beep = [] {
    if (state.running) beep();
  };
  RepaintAll();
  return true;
}

void StopTerminalView() {
  if (!state.running) return;
  // The last screen stays where it was drawn; the size notice goes, and the prompt comes below.
  if (state.view.noticeLine >= 0) {
    move(state.view.noticeLine, 0);
    clrtoeol();
  }
  curs_set(1);
  refresh();
  endwin();
  PutCursorOnLine(state.view.rows - 1);
  delscreen(state.terminal);
  state.running = false;
  state.terminal = nullptr;
  std::fputs("\n", stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    int error = errno;
    RaiseStreamFailure(FileOp::kWrite, error, "standard output",
                       FailureCodeForErrno(FileOp::kWrite, error));
  }
}

}  // namespace vintrel
