#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace vintrel {

inline constexpr const char* kCopyrightLine = "Copyright (c) 2026 The Vintrel Developers";

// Clears the whole screen and writes the four title lines on rows 1 to 4.
void Banner(Console& console);
// Pads a text with leading blanks to stand centred on a line of 78 columns.
std::string CenterText(std::string_view text);
// Blanks one row without moving anything else; the cursor is hidden from then on.
void ClearRow(Console& console, int row);
// "Press a key to continue." on row 25, a beep, one key.
void WaitForKey(Console& console);
// WaitForKey up to the key: the text on row 25 and the beep.
void ShowWaitForKeyPrompt(Console& console);

}  // namespace vintrel
