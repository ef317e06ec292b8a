#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/failure.h"

// A console for tests: keys from a script, a fixed date, and the screen rows recorded at every
// wait for a key, so a whole session can be checked in-process.

namespace vintrel {

using ScreenRows = std::array<std::string, Screen::kRows>;

inline ScreenRows CaptureRows(const Screen& screen) {
  ScreenRows rows;
  for (int row = 1; row <= Screen::kRows; ++row) rows[row - 1] = ScreenRow(screen, row);
  return rows;
}

struct ScriptedConsole {
  Console console;
  std::deque<std::string> keys;
  std::vector<ScreenRows> waits;  // the screen at each wait for a key, in order
  std::string date = "03-15-2026";
  int beeps = 0;

  ScriptedConsole() {
    console.nextKey = [this](bool wait) -> std::string {
      if (keys.empty()) {
        if (!wait) return "";
        RaiseFailure(kInputPastEndOfFile);
      }
      std::string key = keys.front();
      keys.pop_front();
      return key;
    };
    console.show = [this](const Screen& screen, ShowReason reason) {
      if (reason == ShowReason::kBeforeWait) waits.push_back(CaptureRows(screen));
    };
    console.today = [this] { return date; };
    console.beep = [this] { ++beeps; };
  }
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  // Each byte is one key press; "\r" is Enter.
  void Type(std::string_view text) {
    for (char c : text) keys.emplace_back(1, c);
  }
  void Press(std::string key) { keys.push_back(std::move(key)); }
  ScreenRows Rows() const { return CaptureRows(console.screen); }
};

}  // namespace vintrel
