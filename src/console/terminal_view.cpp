#include "console/terminal_view.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cwchar>

#include "console/cp437.h"
#include "console/failure.h"
#include "console/interrupt.h"

// The library's function-like macros (clear, move, timeout ...) would clash with member calls.
#define NCURSES_NOMACROS
#include <curses.h>

namespace vintrel {

namespace {

using Clock = std::chrono::steady_clock;

// Progress repaints are at most this often; the program may print much faster than a terminal
// shows.
constexpr auto kProgressInterval = std::chrono::milliseconds(40);
// A listing polls for a key before every record; asking the terminal costs a system call, so a
// poll within this time of the last one answers "no key" without asking. A key is still seen
// before the listing goes much further.
constexpr auto kPollInterval = std::chrono::milliseconds(1);
// A wait wakes up this often to look for a signal.
constexpr int kWaitMilliseconds = 100;
// A wait that returns at once with nothing, again and again, means the terminal is gone.
constexpr int kDeadInputLimit = 50;
constexpr auto kDeadInputTime = std::chrono::milliseconds(5);

struct TerminalState {
  bool running = false;
  SCREEN* terminal = nullptr;
  const Console* console = nullptr;
  std::array<wchar_t, 256> glyphs{};  // what each byte is drawn as in the current locale
  std::array<std::array<std::uint8_t, Screen::kColumns>, Screen::kRows> drawn{};
  std::array<bool, Screen::kRows> rowDrawn{};
  int cursorShown = -1;  // as last set: 0 hidden, 1 shown, -1 unknown
  Clock::time_point lastPaint{};
  Clock::time_point lastPoll{};
};

TerminalState state;

// A glyph the locale cannot encode (a terminal that is not UTF-8) is drawn as "?".
void ChooseGlyphs() {
  for (int byte = 0; byte < 256; ++byte) {
    auto glyph = static_cast<wchar_t>(Cp437Glyph(static_cast<std::uint8_t>(byte)));
    char bytes[MB_LEN_MAX];
    std::mbstate_t shift{};
    bool encodable = std::wcrtomb(bytes, glyph, &shift) != static_cast<std::size_t>(-1);
    state.glyphs[byte] = encodable && wcwidth(glyph) == 1 ? glyph : L'?';
  }
}

void DrawRow(const Screen& screen, int row) {
  int width = std::min(Screen::kColumns, COLS);
  for (int column = 0; column < width; ++column) {
    wchar_t text[2] = {state.glyphs[screen.cells[row][column]], L'\0'};
    cchar_t cell;
    setcchar(&cell, text, A_NORMAL, 0, nullptr);
    // The bottom-right cell of the terminal reports an error (the cursor cannot move on) although
    // the glyph is placed.
    mvadd_wch(row, column, &cell);
  }
}

void Paint(const Screen& screen) {
  for (int row = 0; row < Screen::kRows; ++row) {
    if (state.rowDrawn[row] && state.drawn[row] == screen.cells[row]) continue;
    if (row < LINES) DrawRow(screen, row);
    state.drawn[row] = screen.cells[row];
    state.rowDrawn[row] = true;
  }
  int shown = !screen.cursorHidden || screen.readingLine ? 1 : 0;
  if (shown != state.cursorShown) {
    curs_set(shown);
    state.cursorShown = shown;
  }
  move(std::clamp(screen.cursorRow - 1, 0, std::max(LINES - 1, 0)),
       std::clamp(screen.cursorColumn - 1, 0, std::max(COLS - 1, 0)));
  refresh();
  state.lastPaint = Clock::now();
}

void Show(const Screen& screen, ShowReason reason) {
  if (!state.running) return;
  if (reason == ShowReason::kProgress && Clock::now() - state.lastPaint < kProgressInterval) return;
  Paint(screen);
}

void RepaintAll() {
  clear();
  state.rowDrawn.fill(false);
  state.cursorShown = -1;
  Paint(state.console->screen);
}

std::string Extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// The PC keyboard's bytes for a key the library decoded; empty for a key it has none for.
std::string FunctionKey(wint_t key) {
  if (key >= static_cast<wint_t>(KEY_F(1)) && key <= static_cast<wint_t>(KEY_F(10))) {
    return Extended(59 + static_cast<int>(key - KEY_F(1)));
  }
  switch (key) {
    case KEY_ENTER:
      return "\r";
    case KEY_BACKSPACE:
      return "\x08";
    case KEY_UP:
      return Extended(72);
    case KEY_LEFT:
      return Extended(75);
    case KEY_RIGHT:
      return Extended(77);
    case KEY_DOWN:
      return Extended(80);
    case KEY_HOME:
      return Extended(71);
    case KEY_END:
      return Extended(79);
    case KEY_PPAGE:
      return Extended(73);
    case KEY_NPAGE:
      return Extended(81);
    case KEY_IC:
      return Extended(82);
    case KEY_DC:
      return Extended(83);
    case KEY_F(11):
      return Extended(133);
    case KEY_F(12):
      return Extended(134);
    default:
      return "";
  }
}

// A typed character as a code-page byte; empty when the code page has no such character.
std::string CharacterKey(wint_t character) {
  switch (character) {
    case L'\n':
    case L'\r':
      return "\r";
    case 8:
    case 127:
      return "\x08";
    default:
      break;
  }
  // Tab, Escape and the Ctrl-letters are the bytes the PC keyboard gives for them.
  if (character < 32) return std::string(1, static_cast<char>(character));
  auto byte = Cp437Byte(static_cast<char32_t>(character));
  if (!byte) return "";
  return std::string(1, static_cast<char>(*byte));
}

std::string NextKey(bool wait) {
  if (!state.running) RaiseFailure(kInputPastEndOfFile);
  if (!wait) {
    const auto now = Clock::now();
    if (now - state.lastPoll < kPollInterval) {
      CheckInterrupt();
      return "";
    }
    state.lastPoll = now;
  }
  timeout(wait ? kWaitMilliseconds : 0);
  int quickEmptyReturns = 0;
  for (;;) {
    CheckInterrupt();
    auto started = Clock::now();
    wint_t key = 0;
    int kind = get_wch(&key);
    CheckInterrupt();
    if (kind == ERR) {
      if (!wait) return "";
      if (Clock::now() - started >= kDeadInputTime) {
        quickEmptyReturns = 0;
      } else if (++quickEmptyReturns >= kDeadInputLimit) {
        RaiseFailure(kInputPastEndOfFile);
      }
      continue;
    }
    quickEmptyReturns = 0;
    std::string bytes;
    if (kind == KEY_CODE_YES) {
      if (key == KEY_RESIZE) {
        RepaintAll();
        continue;
      }
      bytes = FunctionKey(key);
    } else {
      bytes = CharacterKey(key);
    }
    if (!bytes.empty() || !wait) return bytes;
  }
}

// The last screen as text, for a terminal whose alternate screen vanishes when the library ends.
void PrintFinalScreen(const Screen& screen) {
  std::string text;
  std::size_t keep = 0;
  for (const auto& row : screen.cells) {
    int width = Screen::kColumns;
    while (width > 0 && state.glyphs[row[width - 1]] == L' ') --width;
    for (int column = 0; column < width; ++column) {
      char bytes[MB_LEN_MAX];
      std::mbstate_t shift{};
      std::size_t length = std::wcrtomb(bytes, state.glyphs[row[column]], &shift);
      text.append(bytes, length);
    }
    text.push_back('\n');
    if (width > 0) keep = text.size();
  }
  text.erase(keep);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

bool UsesAlternateScreen() {
  const char* enter = tigetstr("smcup");
  return enter != nullptr && enter != reinterpret_cast<const char*>(-1) && *enter != '\0';
}

}  // namespace

bool StartTerminalView(Console& console) {
  if (state.running) return true;
  // Only the character type: the numeric locale would change how numbers are formatted.
  std::setlocale(LC_CTYPE, "");
  SCREEN* terminal = newterm(nullptr, stdout, stdin);
  if (terminal == nullptr) return false;
  set_term(terminal);
  state = TerminalState{};
  state.running = true;
  state.terminal = terminal;
  state.console = &console;
  ChooseGlyphs();
  cbreak();  // not raw: Ctrl-C stays a signal
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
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
  bool alternate = UsesAlternateScreen();
  curs_set(1);
  move(std::min(Screen::kRows, LINES) - 1, 0);
  refresh();
  endwin();
  delscreen(state.terminal);
  state.running = false;
  state.terminal = nullptr;
  if (alternate) {
    // Leaving the alternate screen brought back what was there before: show the last screen again
    // below it.
    PrintFinalScreen(state.console->screen);
  } else {
    // The library left the cursor on the bottom row; the prompt goes below the screen.
    std::fputs("\n", stdout);
    std::fflush(stdout);
  }
}

}  // namespace vintrel
