#pragma once

#include <cstddef>

#include "console/console.h"

// Looking back at a screen listing: from the moment its window is set, the lines that scroll out
// of it are kept (the last ones, in bounded memory); at the wait that closes the listing, PgUp,
// PgDn, Up, Down, Home and End page the window through all of the listing's lines. Any other key
// ends the wait as WaitForKey does.

namespace vintrel {

// The lines of one listing that can be looked at again, the window's own rows included.
inline constexpr std::size_t kLookBackLines = 10000;

// Starts keeping the rows that scroll out of the current scroll window.
void StartLookBack(Console& console);
// WaitForKey, with the window rows top..bottom paged by the look-back keys first. The window shows
// the listing's end again when the wait is over; nothing is kept afterwards.
void LookBackWait(Console& console, int top, int bottom);

}  // namespace vintrel
