#include "console/plain_view.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "console/cp437.h"
#include "console/failure.h"
#include "console/interrupt.h"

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
  bool written = false;
  std::uint64_t writtenChanges = 0;
};

std::string ScreenText(const Screen& screen) {
  std::string text;
  std::size_t keep = 0;  // the length up to the last row that is not blank
  for (const auto& row : screen.cells) {
    int width = Screen::kColumns;
    while (width > 0 && Cp437Glyph(row[width - 1]) == U' ') --width;
    for (int column = 0; column < width; ++column) AppendUtf8(text, Cp437Glyph(row[column]));
    text.push_back('\n');
    if (width > 0) keep = text.size();
  }
  text.erase(keep);
  text += "\f\n";
  return text;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFailure(kDeviceIoError);
    }
    done += static_cast<std::size_t>(n);
  }
}

void Show(PlainState& state, const Screen& screen, ShowReason reason) {
  if (reason == ShowReason::kProgress) return;
  if (state.written && state.writtenChanges == screen.changes) return;
  WriteAll(state.outputFd, ScreenText(screen));
  state.written = true;
  state.writtenChanges = screen.changes;
}

// The next input byte; waits for it, watching for signals.
unsigned char NextByte(PlainState& state) {
  while (state.next == state.end) {
    CheckInterrupt();
    pollfd ready{state.inputFd, POLLIN, 0};
    int count = poll(&ready, 1, kPollMilliseconds);
    if (count < 0) {
      if (errno == EINTR) continue;
      RaiseFailure(kDeviceIoError);
    }
    if (count == 0) continue;
    ssize_t n = read(state.inputFd, state.buffer, sizeof state.buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      RaiseFailure(kDeviceIoError);
    }
    if (n == 0) RaiseFailure(kInputPastEndOfFile);
    state.next = 0;
    state.end = static_cast<std::size_t>(n);
  }
  return state.buffer[state.next++];
}

std::string NextKey(PlainState& state, bool wait) {
  // Piped keys are all there at once: a poll that took them would eat the answers to the questions
  // that follow, so only a real wait reads.
  if (!wait) return "";
  for (;;) {
    unsigned char byte = NextByte(state);
    bool afterCarriageReturn = state.afterCarriageReturn;
    state.afterCarriageReturn = byte == '\r';
    if (byte == '\n' && afterCarriageReturn) continue;
    if (byte == '\r' || byte == '\n') return "\r";
    return std::string(1, static_cast<char>(byte));
  }
}

}  // namespace

void StartPlainView(Console& console, int inputFd, int outputFd) {
  auto state = std::make_shared<PlainState>();
  state->inputFd = inputFd;
  state->outputFd = outputFd;
  console.show = [state](const Screen& screen, ShowReason reason) { Show(*state, screen, reason); };
  console.nextKey = [state](bool wait) { return NextKey(*state, wait); };
  console.beep = [] {};
}

}  // namespace vintrel
