#include "shell/program.h"

#include <new>

#include "console/screen_helpers.h"
#include "console/view.h"
#include "platform/ascii_text.h"
#include "platform/failure.h"
#include "platform/failure_record.h"
#include "platform/file_layer.h"
#include "shell/main_menu.h"
#include "shell/switch_run.h"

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

std::string CommandTextFrom(std::string_view tail) {
  // A batch file or crontab saved with CR LF line ends hands over the CR as part of the tail.
  return UpperCased(WithoutLeadingBlanks(tail.substr(0, tail.find_first_of("\r\n"))));
}

int RunProgram(Console& console, std::string_view tail) {
  std::string commandText = CommandTextFrom(tail);
  try {
    if (commandText.empty()) {
      MainMenu(console);
      return 0;
    }
    return SwitchRun(console, commandText);
  } catch (const Failure& failure) {
    // Before the trap closes the files: a failure while closing must not change what is told.
    HoldFailureNote(failure.code, failure.reason);
    return ErrorHandler(console, failure.code);
  } catch (const std::bad_alloc&) {
    HoldFailureNote(kOutOfMemory);
    return ErrorHandler(console, kOutOfMemory);
  }
}

int EndProgram(Console& console, int status) {
  int failed = 0;
  try {
    StopView(console);
    return status;
  } catch (const Failure& failure) {
    failed = failure.code;
  } catch (const std::bad_alloc&) {
    failed = kOutOfMemory;
  }
  if (status != 0) return status;
  // The run went well but its last screen could not be shown: a failure like any other, though
  // its message has nowhere to go.
  return ErrorHandler(console, failed);
}

}  // namespace vintrel
