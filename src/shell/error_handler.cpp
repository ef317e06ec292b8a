#include "shell/error_handler.h"

#include <new>

#include "console/screen_helpers.h"
#include "platform/failure.h"
#include "platform/file_layer.h"

namespace vintrel {

std::string_view FailureMessage(int code) {
  if (code == 52 || code == 53) return "Error - File not found -";
  if (code >= 58 && code <= 60) return "Error - File/Disk Error -";
  return "Error - File / Path / Disk Error -";
}

int ErrorHandler(Console& console, int code) {
  // A second failure while the message is drawn (a signal, a screen that cannot be written)
  // cannot be reported either: it is dropped and the first code stands.
  try {
    console.screen.readingLine = false;
    ClearWindow(console);
    Banner(console);
    SetCursor(console, 8, 1);
    PrintItem(console, FailureMessage(code), NewLine);
  } catch (const Failure&) {
  } catch (const std::bad_alloc&) {
  }
  CloseAllFilesQuietly();
  return code;
}

}  // namespace vintrel
