#include "shell/error_handler.h"

#include "console/file_layer.h"
#include "shell/screen_helpers.h"

namespace vintrel {

std::string_view FailureMessage(int code) {
  if (code == 52 || code == 53) return "Error - File not found -";
  if (code >= 58 && code <= 60) return "Error - File/Disk Error -";
  return "Error - File / Path / Disk Error -";
}

int ErrorHandler(Console& console, int code) {
  console.screen.readingLine = false;
  ClearWindow(console);
  Banner(console);
  SetCursor(console, 8, 1);
  PrintItem(console, FailureMessage(code), NewLine);
  CloseAllFilesQuietly();
  console.printer.file = kNoFile;
  console.reportFile.file = kNoFile;
  return code;
}

}  // namespace vintrel
