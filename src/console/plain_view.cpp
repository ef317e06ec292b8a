#include "console/plain_view.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <deque>
#include <memory>

#include "console/key_reader.h"
#include "console/terminal_state.h"
#include "platform/cp437.h"
#include "platform/errno_mapping.h"
#include "platform/failure.h"
#include "platform/failure_record.h"
#include "platform/file_io.h"
#include "platform/interrupt.h"
#include "platform/locale_text.h"

namespace vintrel {

namespace {

// How long a wait sleeps before it looks for a signal again.
constexpr int kPollMilliseconds = 100;

struct PlainState {
  int inputFd = 0;
  int outputFd = 1;
  unsigned char buffer[512];
  std::size_t next = 0;
  std::size_t end = 0;
  bool afterCarriageReturn = false;
  bool ended = false;     // the input's end was read while a sequence was read on
  bool terminal = false;  // the input is a terminal: its end is a hang-up
  bool written = false;
  bool abandoned = false;  // a signal ended a write that did not get through: nothing more goes
  std::uint64_t writtenChanges = 0;
  std::deque<std::string> keys;  // the bytes of a character code page 437 lacks, one key each
  // On a terminal, keys are decoded as the terminal view decodes them: a sequence is one key.
  bool decodes = false;
  TerminalInput input;
  // Output to a terminal (not a pipe or a file): a line asked for is written once, up to the
  // cursor, and what is typed into it is echoed there.
  bool echoes = false;
  bool echoing = false;  // the line's screen is out; typing began at echoRow, echoColumn
  int echoRow = 0;
  int echoColumn = 0;
  std::string echoed;             // what was typed since, as the terminal shows it
  const Screen* shown = nullptr;  // the screen last shown, written again after a stop
};

// The terminal's mode to give back, in the console's one record of the real terminal.
SavedTerminalMode& savedMode = Terminal().plainMode;

bool InForeground() {
  return tcgetpgrp(savedMode.fd) == getpgrp();
}

// Ctrl-Z: the shell gets the terminal as it was, then the program stops as it would have. The stop
// is asked for first, while it is blocked here: a SIGCONT that comes before the program has
// stopped (the shell saw its parent stop and went on) takes it back. The terminal is only touched
// while it is the program's, and SIGCONT's handler waits for this one (it is in the mask).
extern "C" void StopWithTerminalMode(int) {
  const int error = errno;
  raise(SIGTSTP);
  if (savedMode.saved && InForeground()) tcsetattr(savedMode.fd, TCSANOW, &savedMode.mode);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);  // stops here until fg
  sigaction(SIGTSTP, &ours, nullptr);
  errno = error;
}

// fg (or any SIGCONT): single keys again, whatever the shell left the terminal in.
extern "C" void ResumeSingleKeys(int) {
  const int error = errno;
  if (savedMode.saved && InForeground()) tcsetattr(savedMode.fd, TCSANOW, &savedMode.singleKeys);
  savedMode.continued = true;
  errno = error;
}

void WatchJobControl() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait in poll looks again
  action.sa_handler = ResumeSingleKeys;
  sigaction(SIGCONT, &action, &savedMode.continueAction);
  // A program started with Ctrl-Z ignored (by a shell without job control) keeps ignoring it.
  sigaction(SIGTSTP, nullptr, &savedMode.stopAction);
  if (savedMode.stopAction.sa_handler == SIG_IGN) return;
  sigaddset(&action.sa_mask, SIGCONT);
  action.sa_handler = StopWithTerminalMode;
  sigaction(SIGTSTP, &action, nullptr);
}

void RestoreTerminalMode() {
  if (!savedMode.saved) return;
  savedMode.saved = false;
  sigaction(SIGTSTP, &savedMode.stopAction, nullptr);
  sigaction(SIGCONT, &savedMode.continueAction, nullptr);
  tcsetattr(savedMode.fd, TCSAFLUSH, &savedMode.mode);
}

// Keys without Enter and without the terminal's echo, as the terminal view reads them; signals
// keep their keys. The mode is given back when the view stops and, failing that, at exit; Ctrl-Z
// gives it back for the time the program is stopped.
void ReadSingleKeys(int fd) {
  if (savedMode.saved || !isatty(fd)) return;
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return;
  savedMode.fd = fd;
  savedMode.mode = mode;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &mode) != 0) return;
  savedMode.singleKeys = mode;
  savedMode.saved = true;
  WatchJobControl();
  if (!savedMode.restoredAtExit) savedMode.restoredAtExit = std::atexit(RestoreTerminalMode) == 0;
}

// A row's glyphs without its trailing blanks and a line end; false when it is blank.
bool AppendRow(std::string& text, const ScreenLine& row) {
  int width = Screen::kColumns;
  while (width > 0 && Cp437Glyph(row[width - 1]) == U' ') --width;
  for (int column = 0; column < width; ++column) AppendUtf8(text, Cp437Glyph(row[column]));
  text.push_back('\n');
  return width > 0;
}

std::string ScreenText(const Screen& screen) {
  std::string text;
  std::size_t keep = 0;  // the length up to the last row that is not blank
  for (const auto& row : screen.cells) {
    if (AppendRow(text, row)) keep = text.size();
  }
  text.erase(keep);
  text += "\f\n";
  return text;
}

// The screen of a line asked for on a terminal: the rows above the cursor and its own row up to
// it, where the typed characters then appear.
std::string TextUpToCursor(const Screen& screen) {
  std::string text;
  for (int row = 1; row < screen.cursorRow; ++row) AppendRow(text, screen.cells[row - 1]);
  const auto& line = screen.cells[screen.cursorRow - 1];
  for (int column = 1; column < screen.cursorColumn; ++column)
    AppendUtf8(text, Cp437Glyph(line[column - 1]));
  return text;
}

// A reader that takes nothing (a pipe nobody reads) blocks the write: a signal ends it, and
// the error trap's own screen is then not written either, or it would block the same way.
void WriteScreen(PlainState& state, const std::string& text) {
  if (WriteAll(state.outputFd, text) == text.size()) return;
  int error = errno;
  if (error == EINTR) {
    state.abandoned = true;
    CheckInterrupt();
  }
  // A closed pipe, a full disk, a file-size limit: the same codes as a data file's write.
  RaiseStreamFailure(FileOp::kWrite, error, "standard output",
                     FailureCodeForErrno(FileOp::kWrite, error));
}

void StartEcho(PlainState& state, const Screen& screen) {
  WriteScreen(state, TextUpToCursor(screen));
  state.echoing = true;
  state.echoRow = screen.cursorRow;
  state.echoColumn = screen.cursorColumn;
  state.echoed.clear();
}

// What was typed since the line's screen went out, from the cells between where typing began and
// the cursor: the characters that came, a "\b \b" for each that went. The line's screen again
// when the cursor went back before the start (the screen was drawn anew).
void Echo(PlainState& state, const Screen& screen) {
  const int from = (state.echoRow - 1) * Screen::kColumns + state.echoColumn - 1;
  const int to = (screen.cursorRow - 1) * Screen::kColumns + screen.cursorColumn - 1;
  if (to < from) {
    StartEcho(state, screen);
    return;
  }
  std::string typed;
  for (int at = from; at < to; ++at)
    typed.push_back(static_cast<char>(screen.cells[at / Screen::kColumns][at % Screen::kColumns]));
  std::size_t same = 0;
  while (same < typed.size() && same < state.echoed.size() && typed[same] == state.echoed[same])
    ++same;
  std::string text;
  for (std::size_t gone = same; gone < state.echoed.size(); ++gone) text += "\b \b";
  for (std::size_t at = same; at < typed.size(); ++at)
    AppendUtf8(text, Cp437Glyph(static_cast<std::uint8_t>(typed[at])));
  if (!text.empty()) WriteScreen(state, text);
  state.echoed = std::move(typed);
}

void Show(PlainState& state, const Screen& screen, ShowReason reason) {
  // Only whole screens at waits: a pipe or a log file gets no in-between states.
  if (reason == ShowReason::kProgress || reason == ShowReason::kBeforeBlocking) return;
  if (state.abandoned) return;
  state.shown = &screen;
  if (state.echoes && screen.readingLine && reason == ShowReason::kBeforeWait) {
    if (state.echoing) {
      Echo(state, screen);
    } else {
      StartEcho(state, screen);
    }
    state.written = true;
    state.writtenChanges = screen.changes;
    return;
  }
  if (state.echoing) {
    // The line was answered: the next screen starts below it.
    state.echoing = false;
    WriteScreen(state, "\n");
  }
  if (state.written && state.writtenChanges == screen.changes) return;
  WriteScreen(state, ScreenText(screen));
  state.written = true;
  state.writtenChanges = screen.changes;
}

// A pipe or file has ended: there is no more input. A terminal that ends has hung up (its keys
// come one at a time, so Ctrl-D is a key and no end).
[[noreturn]] void EndOfInput(const PlainState& state) {
  if (state.terminal) RaiseHangUp();
  RaiseFailure(kInputPastEndOfFile);
}

// After a stop (fg), the terminal shows what the shell left: the screen goes out again, a line's
// screen with what was typed into it so far.
void WriteAgain(PlainState& state) {
  if (!state.echoes || state.shown == nullptr) return;
  if (state.echoing) {
    StartEcho(state, *state.shown);
  } else {
    WriteScreen(state, ScreenText(*state.shown));
  }
}

// The next input byte; waits for it, watching for signals.
unsigned char NextByte(PlainState& state) {
  if (!state.input.unread.empty()) {
    RawInput input = state.input.unread.front();
    state.input.unread.pop_front();
    return static_cast<unsigned char>(input.value);
  }
  while (state.next == state.end) {
    if (state.ended) EndOfInput(state);
    CheckInterrupt();
    if (savedMode.continued) {
      savedMode.continued = false;
      WriteAgain(state);
    }
    pollfd ready{state.inputFd, POLLIN, 0};
    int count = poll(&ready, 1, kPollMilliseconds);
    if (count < 0) {
      if (errno == EINTR) continue;
      RaiseStreamFailure(FileOp::kRead, errno, "standard input", kDeviceIoError);
    }
    if (count == 0) continue;
    ssize_t n = read(state.inputFd, state.buffer, sizeof state.buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      if (errno == EIO && state.terminal) RaiseHangUp();
      RaiseStreamFailure(FileOp::kRead, errno, "standard input", kDeviceIoError);
    }
    if (n == 0) EndOfInput(state);
    state.next = 0;
    state.end = static_cast<std::size_t>(n);
  }
  return state.buffer[state.next++];
}

// The rest of a key on a terminal: the next byte if it comes within the time. The end of the input
// or a failed read ends the key; the next wait reports it.
RawInput ByteWithin(PlainState& state, int milliseconds) {
  if (state.next == state.end) {
    if (state.ended) return {};
    pollfd ready{state.inputFd, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) return {};
    ssize_t n = read(state.inputFd, state.buffer, sizeof state.buffer);
    if (n == 0 || (n < 0 && errno == EIO)) state.ended = true;
    if (n <= 0) return {};
    state.next = 0;
    state.end = static_cast<std::size_t>(n);
  }
  return {InputKind::kByte, state.buffer[state.next++]};
}

// A character of the locale's set that came in several bytes (all of them read already): its code
// page 437 byte as one key, or, when it has none, each byte as a key of its own.
std::string CharacterKey(PlainState& state, unsigned char first) {
  const std::size_t start = state.next - 1;
  std::mbstate_t shift{};
  std::size_t length =
      std::mbrlen(reinterpret_cast<const char*>(state.buffer + start), state.end - start, &shift);
  if (length == 0 || length > state.end - start) return std::string(1, static_cast<char>(first));
  std::string converted =
      TextFromLocale(std::string_view(reinterpret_cast<const char*>(state.buffer + start), length));
  state.next = start + length;
  if (converted.size() == 1) return converted;
  for (char byte : converted.substr(1)) state.keys.emplace_back(1, byte);
  return converted.substr(0, 1);
}

std::string NextKey(PlainState& state, bool wait) {
  // Piped keys are all there at once: a poll that took them would eat the answers to the questions
  // that follow, so only a real wait reads.
  if (!wait) return "";
  if (!state.keys.empty()) {
    std::string key = std::move(state.keys.front());
    state.keys.pop_front();
    return key;
  }
  for (;;) {
    unsigned char byte = NextByte(state);
    bool afterCarriageReturn = state.afterCarriageReturn;
    state.afterCarriageReturn = byte == '\r';
    if (byte == '\n' && afterCarriageReturn) continue;
    if (byte == '\r' || byte == '\n') return "\r";
    if (state.decodes) {
      std::string key = KeyOfByte(state.input, byte);
      if (key.empty()) continue;  // a byte the locale cannot decode, or a character 437 lacks
      return key;
    }
    if (byte >= 0x80) return CharacterKey(state, byte);
    return std::string(1, static_cast<char>(byte));
  }
}

}  // namespace

void StartPlainView(Console& console, int inputFd, int outputFd) {
  auto state = std::make_shared<PlainState>();
  state->inputFd = inputFd;
  state->outputFd = outputFd;
  state->echoes = isatty(outputFd) != 0;
  ReadSingleKeys(inputFd);
  if (isatty(inputFd)) {
    state->decodes = true;
    state->terminal = true;
    PlainState* reading = state.get();
    state->input.read = [reading](int milliseconds) { return ByteWithin(*reading, milliseconds); };
  }
  console.show = [state](const Screen& screen, ShowReason reason) { Show(*state, screen, reason); };
  console.nextKey = [state](bool wait) { return NextKey(*state, wait); };
  console.beep = [] {};
}

void StopPlainView() {
  RestoreTerminalMode();
}

}  // namespace vintrel
