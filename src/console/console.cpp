#include "console/console.h"

#include <cstring>

#include "console/number_format.h"
#include "console/stand_in.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/interrupt.h"

namespace vintrel {

namespace {

constexpr int kZoneWidth = 14;
constexpr std::string_view kZoneBlanks = "              ";
static_assert(kZoneBlanks.size() == kZoneWidth);
constexpr std::size_t kMaxLineInput = 255;

int CurrentColumn(const Console& console, const OutputChannel& channel) {
  return channel.kind == ChannelKind::kScreen ? console.screen.cursorColumn : channel.column;
}

void WriteBytes(Console& console, OutputChannel& channel, std::string_view bytes) {
  if (channel.kind == ChannelKind::kScreen) {
    ScreenPutBytes(console.screen, bytes);
    NoteScreenWrite(console);
    return;
  }
  // A printer of 80 columns starts a new line before the 81st character of a line.
  if (channel.width == 0) {
    WriteFile(channel.file, bytes);
    channel.column += static_cast<int>(bytes.size());
    return;
  }
  while (!bytes.empty()) {
    if (channel.column > channel.width) {
      WriteFile(channel.file, "\r\n");
      channel.column = 1;
    }
    std::size_t room = static_cast<std::size_t>(channel.width - channel.column + 1);
    std::string_view part = bytes.substr(0, room);
    WriteFile(channel.file, part);
    channel.column += static_cast<int>(part.size());
    bytes.remove_prefix(part.size());
  }
}

void LineBreak(Console& console, OutputChannel& channel) {
  if (channel.kind == ChannelKind::kScreen) {
    ScreenNewLine(console.screen);
    return;
  }
  WriteFile(channel.file, "\r\n");
  channel.column = 1;
}

void PrintText(Console& console, OutputChannel& channel, std::string_view text, Ending ending) {
  int column = CurrentColumn(console, channel);
  // A progress dot, millions of times a scan: one joined byte that fits goes straight to the
  // screen, as the general path below would put it.
  if (ending == Ending::kJoin && text.size() == 1 && channel.kind == ChannelKind::kScreen &&
      (channel.width == 0 || column <= channel.width)) {
    ScreenPutByte(console.screen, static_cast<std::uint8_t>(text[0]));
    NoteScreenWrite(console);
    return;
  }
  if (channel.kind != ChannelKind::kScreen && NeedsStandIns(channel.kind, text)) {
    PrintText(console, channel, WithStandIns(channel.kind, text), ending);
    return;
  }
  int length = static_cast<int>(text.size());
  if (channel.width > 0 && column > 1 && channel.width - (column - 1) < length) {
    LineBreak(console, channel);
  }
  WriteBytes(console, channel, text);
  switch (ending) {
    case Ending::kJoin:
      break;
    case Ending::kZone: {
      column = CurrentColumn(console, channel);
      int spaces = kZoneWidth - ((column - 1) % kZoneWidth);
      if (channel.width > 0 && channel.width - (column - 1) < spaces + kZoneWidth) {
        LineBreak(console, channel);
      } else {
        WriteBytes(console, channel, kZoneBlanks.substr(0, static_cast<std::size_t>(spaces)));
      }
      break;
    }
    case Ending::kNewLine:
      LineBreak(console, channel);
      break;
  }
}

}  // namespace

bool PrintLaidOutLine(Console& console, OutputChannel& channel, std::string_view line,
                      std::uint32_t items) {
  constexpr int kLaidOutWidth = 80;
  if (CurrentColumn(console, channel) != 1) return false;
  if (channel.width != 0 &&
      (channel.width < kLaidOutWidth || line.size() >= static_cast<std::size_t>(channel.width))) {
    return false;
  }
  // The same stand-ins as item by item: a field's control bytes never reach a printer or file raw.
  if (channel.kind != ChannelKind::kScreen && NeedsStandIns(channel.kind, line)) {
    WriteBytes(console, channel, WithStandIns(channel.kind, line));
  } else {
    WriteBytes(console, channel, line);
  }
  // The items but the one just counted.
  if (channel.kind == ChannelKind::kScreen && items > 1) {
    NoteScreenWrites(console, items - 1);
  }
  LineBreak(console, channel);
  return true;
}

char* LaidOutLineRoom(Console& console, OutputChannel& channel) {
  if (CurrentColumn(console, channel) != 1) return nullptr;
  return WriteRoom(channel.file, kLaidOutLineBytes + 2);
}

bool KeepLaidOutLine(OutputChannel& channel, char* room, std::size_t size) {
  constexpr int kLaidOutWidth = 80;
  if (channel.width != 0 &&
      (channel.width < kLaidOutWidth || size >= static_cast<std::size_t>(channel.width))) {
    KeepWritten(channel.file, 0);
    return false;
  }
  const std::string_view line(room, size);
  // One byte stands in for one, so the line is mended where it lies.
  if (NeedsStandIns(channel.kind, line)) {
    const std::string mended = WithStandIns(channel.kind, line);
    std::memcpy(room, mended.data(), size);
  }
  room[size] = '\r';
  room[size + 1] = '\n';
  KeepWritten(channel.file, size + 2);
  channel.column = 1;
  return true;
}

void MendLaidOutLine(OutputChannel& channel, char* line, std::size_t size) {
  // One byte stands in for one, so the line is mended where it lies.
  const std::string_view bytes(line, size);
  if (!NeedsStandIns(channel.kind, bytes)) return;
  const std::string mended = WithStandIns(channel.kind, bytes);
  std::memcpy(line, mended.data(), size);
}

void PrintWholeLine(Console& console, OutputChannel& channel, std::string_view text) {
  if (channel.kind == ChannelKind::kScreen || channel.width != 0) {
    PrintText(console, channel, text, NewLine);
    return;
  }
  char* room = WriteRoom(channel.file, text.size() + 2);
  if (NeedsStandIns(channel.kind, text)) {
    const std::string mended = WithStandIns(channel.kind, text);
    std::memcpy(room, mended.data(), text.size());
  } else {
    std::memcpy(room, text.data(), text.size());
  }
  room[text.size()] = '\r';
  room[text.size() + 1] = '\n';
  KeepWritten(channel.file, text.size() + 2);
  channel.column = 1;
}

void PrintDots(Console& console, std::uint64_t count) {
  ScreenPutRepeated(console.screen, '.', count);
  NoteScreenWrites(console,
                   static_cast<std::uint32_t>(count < kPrintsPerShow ? count : kPrintsPerShow));
}

void PrintItem(Console& console, OutputChannel& channel, std::string_view text, Ending ending) {
  PrintText(console, channel, text, ending);
}

void PrintItem(Console& console, OutputChannel& channel, float value, Ending ending) {
  PrintText(console, channel, FormatNumber(value) + " ", ending);
}

void PrintItem(Console& console, std::string_view text, Ending ending) {
  PrintText(console, console.screenChannel, text, ending);
}

void PrintItem(Console& console, float value, Ending ending) {
  PrintItem(console, console.screenChannel, value, ending);
}

void SetCursor(Console& console, int row, int column, bool hide) {
  SetCursor(console.screen, row, column, hide);
}

void SetScrollWindow(Console& console, int top, int bottom) {
  SetScrollWindow(console.screen, top, bottom);
}

void ClearWindow(Console& console) {
  ClearWindow(console.screen);
}

void ShowProgress(Console& console) {
  // Long scans pass here regularly: a good place to notice Ctrl-C.
  CheckInterrupt();
  console.printsSinceShow = 0;
  if (console.show) console.show(console.screen, ShowReason::kProgress);
}

void ShowBeforeBlocking(Console& console) {
  // No interrupt check here: the file operation may be part of a roll-back after a failure.
  if (console.show) console.show(console.screen, ShowReason::kBeforeBlocking);
}

namespace {

std::string WaitForKeyPress(Console& console) {
  console.printsSinceShow = 0;
  if (console.show) console.show(console.screen, ShowReason::kBeforeWait);
  return console.nextKey(true);
}

}  // namespace

std::string ReadKey(Console& console) {
  return WaitForKeyPress(console);
}

std::string ReadKeyAskedOn(Console& console, int row) {
  struct Asking {
    Screen& screen;
    ~Asking() { screen.askingRow = 0; }
  } asking{console.screen};
  console.screen.askingRow = row;
  return ReadKey(console);
}

std::string PollKey(Console& console) {
  return console.nextKey(false);
}

std::string ReadLine(Console& console, std::string_view prompt, bool stayOnLine) {
  PrintItem(console, prompt, Join);
  std::string typed;
  console.screen.readingLine = true;
  for (;;) {
    std::string key = WaitForKeyPress(console);
    unsigned char byte = static_cast<unsigned char>(key[0]);
    if (key.size() != 1) continue;  // extended keys do not edit
    if (byte == '\r' || byte == '\n') break;
    if (byte == 8 || byte == 127) {
      if (!typed.empty()) {
        typed.pop_back();
        ScreenBackspace(console.screen);
      }
    } else if (byte == 27) {
      while (!typed.empty()) {
        typed.pop_back();
        ScreenBackspace(console.screen);
      }
    } else if (byte >= 32) {
      if (typed.size() >= kMaxLineInput) {
        Beep(console, 800, 1);
        continue;
      }
      typed.push_back(static_cast<char>(byte));
      ScreenPutByte(console.screen, byte);
    }
  }
  console.screen.readingLine = false;
  if (!stayOnLine) ScreenNewLine(console.screen);
  return typed;
}

void Beep(Console& console, int, double) {
  if (console.beep) console.beep();
}

std::string TodayText(Console& console) {
  return console.today();
}

TodaySource TodaySourceOf(Console& console) {
  return TodaySource{&console, console.today.target<SystemDate>(), {}};
}

void AttachChannel(OutputChannel& channel, FileId file) {
  channel.file = file;
  channel.column = 1;
  channel.buffer = DirectBufferOf(file, kLaidOutLineBytes + 2);
}

}  // namespace vintrel
