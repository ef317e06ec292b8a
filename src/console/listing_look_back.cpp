/*
 * Lets the user page back through a finished listing inside its own window. StartLookBack must run
 * once the scroll window is set: it hands the screen a store for the rows that scroll out.
 * LookBackWait later joins those rows with the ones still in the window, redraws the window from
 * them for each paging key, and at the end restores the last page and empties the store.
 */
#include "console/listing_look_back.h"

#include <algorithm>

#include "console/key_decoder.h"
#include "console/screen_helpers.h"

namespace vintrel {

namespace {

// PC scan codes of the look-back keys.
constexpr char kHome = 71;
constexpr char kUp = 72;
constexpr char kPageUp = 73;
constexpr char kEnd = 79;
constexpr char kDown = 80;
constexpr char kPageDown = 81;

// The listing's lines: those kept, then the window's rows as the listing left them.
struct ListingLines {
  // A reference, so the store must stay unchanged for as long as these lines are in use.
  const ScrolledRows& kept;
  std::vector<ScreenLine> window;

  std::size_t Count() const { return kept.rows.size() + window.size(); }
  const ScreenLine& Line(std::size_t n) const {
    return n < kept.rows.size() ? KeptRow(kept, n) : window[n - kept.rows.size()];
  }
};

void ShowLines(Screen& screen, const ListingLines& lines, std::size_t first, int top, int bottom) {
  for (int row = top; row <= bottom; ++row) {
    screen.cells[row - 1] = lines.Line(first + static_cast<std::size_t>(row - top));
  }
  ++screen.changes;
}

// The first line shown after `key`; `first` when the key does not page.
bool Paged(const std::string& key, std::size_t first, std::size_t last, std::size_t page,
           std::size_t& moved) {
  // A paging key is two characters, a NUL and then the scan code; a plain character never matches.
  if (key.size() != 2 || key[0] != '\0') return false;
  switch (key[1]) {
    case kPageUp:
      moved = first > page ? first - page : 0;
      return true;
    case kPageDown:
      moved = std::min(first + page, last);
      return true;
    case kUp:
      moved = first > 0 ? first - 1 : 0;
      return true;
    case kDown:
      moved = std::min(first + 1, last);
      return true;
    case kHome:
      moved = 0;
      return true;
    case kEnd:
      moved = last;
      return true;
    default:
      return false;
  }
}

}  // namespace

void StartLookBack(Console& console) {
  ScrolledRows& kept = console.listingRows;
  kept = ScrolledRows{};
  kept.windowTop = console.screen.windowTop;
  kept.windowBottom = console.screen.windowBottom;
  const auto windowRows = static_cast<std::size_t>(kept.windowBottom - kept.windowTop + 1);
  // The window's rows count toward the limit: with 20 of them, 9980 scrolled rows are kept.
  kept.capacity = kLookBackLines > windowRows ? kLookBackLines - windowRows : 0;
  console.screen.keptRows = &kept;
}

void LookBackWait(Console& console, int top, int bottom) {
  Screen& screen = console.screen;
  // Detached first, so that nothing scrolled out from here on is added to the rows that `lines`
  // refers to.
  screen.keptRows = nullptr;
  ListingLines lines{console.listingRows, {}};
  // Copied before any paging, because ShowLines overwrites these cells and the end of the listing
  // must be shown again.
  for (int row = top; row <= bottom; ++row) lines.window.push_back(screen.cells[row - 1]);
  const std::size_t page = lines.window.size();
  // With 100 kept rows and a window of 20, this is 120 - 20 = 100, and PgDn from 90 stops there.
  const std::size_t last = lines.Count() - page;  // the first line when the end is shown

  ShowWaitForKeyPrompt(console);
  std::size_t first = last;
  for (;;) {
    std::string key = ReadKey(console);
    std::size_t moved = first;
    if (!Paged(key, first, last, page, moved)) break;
    // A paging key that cannot move, such as Up on the first line, is swallowed and does not end
    // the wait.
    if (moved == first) continue;
    first = moved;
    ShowLines(screen, lines, first, top, bottom);
  }
  if (first != last) ShowLines(screen, lines, last, top, bottom);
  console.listingRows = ScrolledRows{};
}

}  // namespace vintrel
