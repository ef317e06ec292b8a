#include "console/terminal_view.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <vector>

#include "console/key_decoder.h"
#include "console/key_queue.h"
#include "console/terminal_main_screen.h"
#include "console/terminal_state.h"
#include "console/terminal_viewport.h"
#include "platform/cp437.h"
#include "platform/failure.h"
#include "platform/failure_record.h"
#include "platform/file_layer.h"
#include "platform/interrupt.h"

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
// After an ESC that the library gave back alone, the rest of a sequence it did not know is already
// in its buffer; within a sequence a byte may come a little later over a slow line.
constexpr int kEscapeFollowMilliseconds = 25;
constexpr int kSequenceByteMilliseconds = 100;

using Input = TerminalInput;

// What lasts between calls, in the console's one record of the real terminal.
TerminalViewState& state = Terminal().view;

// A glyph the locale cannot encode (a terminal that is not UTF-8) is drawn as its ASCII stand-in.
void ChooseGlyphs() {
  for (int byte = 0; byte < 256; ++byte) {
    auto glyph = static_cast<wchar_t>(Cp437Glyph(static_cast<std::uint8_t>(byte)));
    char bytes[MB_LEN_MAX];
    std::mbstate_t shift{};
    bool encodable = std::wcrtomb(bytes, glyph, &shift) != static_cast<std::size_t>(-1);
    state.glyphs[byte] = encodable && wcwidth(glyph) == 1
                             ? glyph
                             : static_cast<wchar_t>(Cp437StandIn(static_cast<std::uint8_t>(byte)));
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
  Viewport view = ChooseViewport(LINES, COLS, screen.cursorRow, state.view.top);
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

// A keypad key the library decoded by its place on the pad (upper left, centre ...): terminals put
// different keys there (xterm's lower left is 1, the VT100's is 0), so the key is what the
// terminal's own sequence for that place stands for.
std::string KeypadKey(const char* capability, std::string fallback) {
  const char* sequence = tigetstr(capability);
  if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1) || sequence[0] != 27) {
    return fallback;
  }
  std::string_view afterEscape(sequence + 1);
  EscapeDecoding decoded = DecodeEscapeSequence(afterEscape);
  if (!decoded.complete || decoded.used != afterEscape.size()) return fallback;
  return decoded.key;
}

// The PC keyboard's bytes for a key the library decoded; empty for a key it has none for.
std::string FunctionKey(wint_t key) {
  if (key >= static_cast<wint_t>(KEY_F(1)) && key <= static_cast<wint_t>(KEY_F(10))) {
    return ExtendedKey(59 + static_cast<int>(key - KEY_F(1)));
  }
  switch (key) {
    case KEY_ENTER:
      return "\r";
    case KEY_BACKSPACE:
      return "\x08";
    case KEY_UP:
      return ExtendedKey(72);
    case KEY_LEFT:
      return ExtendedKey(75);
    case KEY_RIGHT:
      return ExtendedKey(77);
    case KEY_DOWN:
      return ExtendedKey(80);
    case KEY_HOME:
      return ExtendedKey(71);
    case KEY_END:
      return ExtendedKey(79);
    case KEY_PPAGE:
      return ExtendedKey(73);
    case KEY_NPAGE:
      return ExtendedKey(81);
    case KEY_IC:
      return ExtendedKey(82);
    case KEY_DC:
      return ExtendedKey(83);
    case KEY_F(11):
      return ExtendedKey(133);
    case KEY_F(12):
      return ExtendedKey(134);
    case KEY_A1:
      return KeypadKey("ka1", ExtendedKey(71));
    case KEY_A3:
      return KeypadKey("ka3", ExtendedKey(73));
    case KEY_B2:
      return KeypadKey("kb2", "5");
    case KEY_C1:
      return KeypadKey("kc1", ExtendedKey(79));
    case KEY_C3:
      return KeypadKey("kc3", ExtendedKey(81));
    case KEY_BTAB:
      return ExtendedKey(15);
    case KEY_MOUSE:
      return "";
    default:
      // Any other key the library knows is still one key press, never nothing.
      return ExtendedKey(kUnknownScanCode);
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

Input ReadInput(int milliseconds) {
  if (!state.unread.empty()) {
    Input input = state.unread.front();
    state.unread.pop_front();
    return input;
  }
  timeout(milliseconds);
  Input input;
  input.kind = get_wch(&input.value);
  return input;
}

// The rest of a sequence after an ESC, read whole; what follows it is read again later.
std::string EscapeKey() {
  std::string after;
  std::vector<Input> inputs;
  for (;;) {
    EscapeDecoding decoded = DecodeEscapeSequence(after);
    if (decoded.complete) {
      state.unread.insert(state.unread.begin(), inputs.begin() + static_cast<long>(decoded.used),
                          inputs.end());
      return decoded.key;
    }
    Input next = ReadInput(after.empty() ? kEscapeFollowMilliseconds : kSequenceByteMilliseconds);
    if (next.kind == ERR || next.kind == KEY_CODE_YES || next.value > 0x7E) {
      if (next.kind != ERR) state.unread.push_front(next);
      // Escape alone, or a sequence cut short: still one key, never characters.
      return after.empty() ? "\x1b" : ExtendedKey(kUnknownScanCode);
    }
    after.push_back(static_cast<char>(next.value));
    inputs.push_back(next);
  }
}

// The program's bytes for one read; empty when it is no key (a resize, a character that code page
// 437 lacks).
std::string KeyOf(const Input& input) {
  if (input.kind == KEY_CODE_YES) {
    if (input.value == KEY_RESIZE) {
      RepaintAll();
      return "";
    }
    return FunctionKey(input.value);
  }
  if (input.value == 27) return EscapeKey();
  return CharacterKey(input.value);
}

// Moves every key the terminal holds into the queue; with wait, first waits for one.
void ReadTerminal(std::deque<std::string>& keys, bool wait) {
  int quickEmptyReturns = 0;
  for (;;) {
    CheckInterrupt();
    const bool block = wait && keys.empty();
    auto started = Clock::now();
    Input input = ReadInput(block ? kWaitMilliseconds : 0);
    CheckInterrupt();
    if (input.kind == ERR) {
      if (!block) return;
      if (Clock::now() - started >= kDeadInputTime) {
        quickEmptyReturns = 0;
      } else if (++quickEmptyReturns >= kDeadInputLimit) {
        RaiseFailure(kInputPastEndOfFile);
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
