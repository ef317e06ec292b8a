/*
 * Loops over one screen: each pass closes the files the last routine may have left open, redraws,
 * and passes the key read to the routine bound to it.
 */
#include "shell/main_menu.h"

#include "console/screen_helpers.h"
#include "platform/file_layer.h"
#include "shell/bindings.h"

namespace vintrel {

namespace {

constexpr const char* kMenuLines[] = {
    "1) Initalize Data Base",
    "2) Search User by Upload Activity",
    "3) Search User by Download Activity",
    "4) Up/Download Activity for Today",
    "5) Up/Download Activity for Month",
    "6) FileName Search for Today",
    "7) FileName Search for Month",
    "8) FileName Search Entire Base",
    "9) Exit Vintrel",
};

}  // namespace

void MainMenu(Console& console, std::span<const Binding> bindings) {
  for (;;) {
    CloseAllFiles();
    ClearWindow(console);
    Banner(console);
    SetCursor(console, 8, 1);
    // The nine lines fill rows 8 to 16, just above the prompt on row 17.
    for (const char* line : kMenuLines) PrintItem(console, line, NewLine);
    SetCursor(console, 17, 1);
    PrintItem(console, "Please Enter your selection:", Join);
    std::string selection = ReadKey(console);
    if (selection == "9") break;
    // A key without a binding gives null, so the loop just draws again.
    if (const Binding* binding = BindingForMenuKey(selection, bindings))
      binding->routine(console, "");
  }
  ClearWindow(console);
  CloseAllFiles();
}

}  // namespace vintrel
