#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/control_bytes.h"
#include "console/screen.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"

// The console: the screen model, the three output channels, the keyboard, the clock and the tone.
// The outside world is reached only through the four hooks, so a whole session runs in a test
// with scripted keys, a fixed date and no terminal.

namespace vintrel {

// kFile: a report file; kArchive: the log's archive, which keeps every line byte for byte.
enum class ChannelKind { kScreen, kPrinter, kFile, kArchive };

struct OutputChannel {
  ChannelKind kind = ChannelKind::kScreen;
  int column = 1;         // printer and file; the screen's column is its cursor's
  int width = 80;         // 0: no line width (a file)
  FileId file = kNoFile;  // printer and file: where the bytes go
  // The file's write buffer, for the lines laid out in place there (DirectBufferOf), or null.
  WriteBuffer* buffer = nullptr;
};

enum class Ending { kJoin, kZone, kNewLine };
inline constexpr Ending Join = Ending::kJoin;
inline constexpr Ending Zone = Ending::kZone;
inline constexpr Ending NewLine = Ending::kNewLine;

// Screen writes between two offers to repaint; the view limits the real rate by the clock.
inline constexpr std::uint32_t kPrintsPerShow = 512;

enum class ShowReason {
  kProgress,        // the screen changed; a view may skip this to keep its repaint rate bounded
  kBeforeWait,      // a key or a line is about to be read: show everything now
  kBeforeBlocking,  // a file operation that may take long is next: show what changed now
  kFinal,           // the program ends
};

struct Console {
  Screen screen;
  OutputChannel screenChannel{ChannelKind::kScreen, 1, 80, kNoFile};
  OutputChannel printer{ChannelKind::kPrinter, 1, 80, kNoFile};
  OutputChannel reportFile{ChannelKind::kFile, 1, 0, kNoFile};

  // The next key as text (one byte, or byte 0 and a scan code for an extended key). With
  // wait == false an empty text when none is waiting. The end of the input is failure 62.
  std::function<std::string(bool wait)> nextKey;
  std::function<void(const Screen&, ShowReason)> show;
  std::function<std::string()> today;  // MM-DD-YYYY
  std::function<void()> beep;

  std::uint32_t printsSinceShow = 0;
  ScrolledRows listingRows;  // a screen listing's lines that scrolled out of its window

  // What one routine leaves for a later one of the same run: the directories this run's imports
  // took their logs from, each once, first use first, so that no report is appended to their
  // files.
  std::vector<std::string> logDirectories;
};

// Writes one item to a channel with the line-break rule before it and `ending` after it.
void PrintItem(Console& console, OutputChannel& channel, std::string_view text, Ending ending);
// A number item: FormatNumber(value) and one space.
void PrintItem(Console& console, OutputChannel& channel, float value, Ending ending);
// The same on the screen.
void PrintItem(Console& console, std::string_view text, Ending ending);
void PrintItem(Console& console, float value, Ending ending);

// A line whose items the caller has laid out at the columns PrintItem would give them from column
// 1 of a channel of 80 or more columns (or of no width), written in one piece and ended as by
// [NewLine]; `items` is how many items it stands for, so the view is offered its repaints as
// often as item by item. False, with nothing written, when the channel does not stand at column
// 1 or is narrower than that, or the line would reach its last column: then the caller prints
// the items one by one.
bool PrintLaidOutLine(Console& console, OutputChannel& channel, std::string_view line,
                      std::uint32_t items);

// PrintLaidOutLine of a line that `build(char* to)` lays out at `to` (at most kLaidOutLineBytes
// bytes; it returns how many): on a printer or in a file the line is built in the channel's write
// buffer, so its bytes are copied once, from the record to the buffer.
inline constexpr std::size_t kLaidOutLineBytes = 80;
char* LaidOutLineRoom(Console& console, OutputChannel& channel);
bool KeepLaidOutLine(OutputChannel& channel, char* room, std::size_t size);
// The control bytes of a line laid out in place replaced by their stand-ins.
void MendLaidOutLine(OutputChannel& channel, char* line, std::size_t size);
// `fields`, when given, holds every byte the line takes from its items' data (the rest of it
// being blanks and fixed texts), so that a line whose fields hold no control byte is not looked
// at again: bytes just stored are slow to load back in pieces of another size.
template <typename Build>
bool PrintLaidOutLine(Console& console, OutputChannel& channel, std::uint32_t items, Build&& build,
                      std::string_view fields = {}) {
  if (channel.kind == ChannelKind::kScreen) {
    char line[kLaidOutLineBytes];
    return PrintLaidOutLine(console, channel, std::string_view(line, build(line)), items);
  }
  // A listing writes hundreds of thousands of these: where the file's buffer takes its bytes as
  // they are, the line is laid out straight behind the bytes already there, with no call to the
  // file layer until the buffer is full.
  WriteBuffer* buffer = channel.buffer;
  if (buffer != nullptr && buffer->owner == channel.file && channel.column == 1 &&
      buffer->size + kLaidOutLineBytes + 2 <= buffer->storage.size()) {
    char* room = buffer->storage.data() + buffer->size;
    const std::size_t size = build(room);
    constexpr int kLaidOutWidth = 80;
    if (channel.width != 0 &&
        (channel.width < kLaidOutWidth || size >= static_cast<std::size_t>(channel.width))) {
      return false;
    }
    const std::string_view looked = fields.empty() ? std::string_view(room, size) : fields;
    if (HoldsControlByte(looked)) MendLaidOutLine(channel, room, size);
    room[size] = '\r';
    room[size + 1] = '\n';
    buffer->size += size + 2;
    if (buffer->size >= buffer->limit) WriteFullBuffer(channel.file);
    return true;
  }
  char* room = LaidOutLineRoom(console, channel);
  return room != nullptr && KeepLaidOutLine(channel, room, build(room));
}

// PrintItem(text, NewLine) on a file or archive channel of no line width (the archive taking a log
// line by line): the text and its line end are copied into the write buffer in one step.
void PrintWholeLine(Console& console, OutputChannel& channel, std::string_view text);

// The same as `count` progress dots, PrintItem(".", Join) each, on the screen.
void PrintDots(Console& console, std::uint64_t count);

void SetCursor(Console& console, int row, int column, bool hide = false);
void SetScrollWindow(Console& console, int top, int bottom);
void ClearWindow(Console& console);

// Writes the prompt, reads a line with echo (Backspace, Escape clears) up to Enter. The cursor
// then goes to the start of the next line, or stays behind the text when stayOnLine is set.
std::string ReadLine(Console& console, std::string_view prompt, bool stayOnLine);
std::string ReadKey(Console& console);
// ReadKey where the row that asks for the key is `row`, not the cursor's.
std::string ReadKeyAskedOn(Console& console, int row);
std::string PollKey(Console& console);
void Beep(Console& console, int frequency, double ticks);
std::string TodayText(Console& console);

// TodayText asked once per record of a scan, as a view: valid until the next ask. The system's
// date is read straight from the clock; any other hook (a test's) is called and its text kept.
struct TodaySource {
  Console* console = nullptr;
  const SystemDate* system = nullptr;
  std::string kept;
};
TodaySource TodaySourceOf(Console& console);
inline std::string_view AskToday(TodaySource& source) {
  if (source.system != nullptr) return TodayView(*source.system);
  source.kept = TodayText(*source.console);
  return source.kept;
}

// Lets the view repaint now and then during long output (it bounds the rate itself).
void ShowProgress(Console& console);
// Counts writes to the screen: every kPrintsPerShow writes the view is offered a repaint.
inline void NoteScreenWrites(Console& console, std::uint32_t count) {
  console.printsSinceShow += count;
  if (console.printsSinceShow >= kPrintsPerShow) ShowProgress(console);
}
inline void NoteScreenWrite(Console& console) {
  NoteScreenWrites(console, 1);
}
// Shows what changed on the screen before the program blocks in a file operation.
void ShowBeforeBlocking(Console& console);

// Starts a printer or report-file channel on an open file.
void AttachChannel(OutputChannel& channel, FileId file);

}  // namespace vintrel
