#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/file_layer.h"
#include "console/screen.h"

// The console: the screen model, the three output channels, the keyboard, the clock and the tone.
// The outside world is reached only through the four hooks, so a whole session runs in a test
// with scripted keys, a fixed date and no terminal.

namespace vintrel {

enum class ChannelKind { kScreen, kPrinter, kFile };

struct OutputChannel {
  ChannelKind kind = ChannelKind::kScreen;
  int column = 1;         // printer and file; the screen's column is its cursor's
  int width = 80;         // 0: no line width (a file)
  FileId file = kNoFile;  // printer and file: where the bytes go
};

enum class Ending { kJoin, kZone, kNewLine };
inline constexpr Ending Join = Ending::kJoin;
inline constexpr Ending Zone = Ending::kZone;
inline constexpr Ending NewLine = Ending::kNewLine;

enum class ShowReason {
  kProgress,    // the screen changed; a view may skip this to keep its repaint rate bounded
  kBeforeWait,  // a key or a line is about to be read: show everything now
  kFinal,       // the program ends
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
};

// Writes one item to a channel with the line-break rule before it and `ending` after it.
void PrintItem(Console& console, OutputChannel& channel, std::string_view text, Ending ending);
// A number item: FormatNumber(value) and one space.
void PrintItem(Console& console, OutputChannel& channel, float value, Ending ending);
// The same on the screen.
void PrintItem(Console& console, std::string_view text, Ending ending);
void PrintItem(Console& console, float value, Ending ending);

void SetCursor(Console& console, int row, int column, bool hide = false);
void SetScrollWindow(Console& console, int top, int bottom);
void ClearWindow(Console& console);

// Writes the prompt, reads a line with echo (Backspace, Escape clears) up to Enter. The cursor
// then goes to the start of the next line, or stays behind the text when stayOnLine is set.
std::string ReadLine(Console& console, std::string_view prompt, bool stayOnLine);
std::string ReadKey(Console& console);
std::string PollKey(Console& console);
void Beep(Console& console, int frequency, double ticks);
std::string TodayText(Console& console);

// Lets the view repaint now and then during long output (it bounds the rate itself).
void ShowProgress(Console& console);

// Starts a printer or report-file channel on an open file.
void AttachChannel(OutputChannel& channel, FileId file);

}  // namespace vintrel
