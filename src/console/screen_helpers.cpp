#include "console/screen_helpers.h"

namespace vintrel {

namespace {

constexpr int kCenteringWidth = 78;
constexpr const char* kBannerLines[] = {"Vintrel", "Version 2.0", "(A PCBoard 14.5 Utiltity)",
                                        kCopyrightLine};

}  // namespace

std::string CenterText(std::string_view text) {
  int pad = kCenteringWidth - static_cast<int>(text.size());
  if (pad <= 0) return std::string(text);
  return std::string(static_cast<std::size_t>(pad / 2), ' ') + std::string(text);
}

void Banner(Console& console) {
  SetScrollWindow(console, 1, 25);
  ClearWindow(console);
  SetCursor(console, 1, 1);
  // Each centred line is longer than what the one before leaves of its row, so the line-break
  // rule puts them on rows 1 to 4.
  for (const char* line : kBannerLines) PrintItem(console, CenterText(line), Join);
  SetScrollWindow(console, 1, 25);
}

void ClearRow(Console& console, int row) {
  SetScrollWindow(console, row, row);
  SetCursor(console, row, 1, true);
  PrintItem(console, std::string(80, ' '), Join);
  SetScrollWindow(console, 1, 25);
}

void ShowWaitForKeyPrompt(Console& console) {
  ClearRow(console, 25);
  SetCursor(console, 25, 1, true);
  PrintItem(console, CenterText("Press a key to continue."), Join);
  Beep(console, 100, 0.5);
}

void WaitForKey(Console& console) {
  ShowWaitForKeyPrompt(console);
  ReadKey(console);
}

}  // namespace vintrel
