#include "shell/program.h"

#include <new>

#include "console/failure.h"
#include "shell/error_handler.h"
#include "shell/main_menu.h"
#include "shell/switch_run.h"

namespace vintrel {

std::string CommandTextFrom(std::string_view tail) {
  std::size_t start = tail.find_first_not_of(' ');
  std::string text(start == std::string_view::npos ? "" : tail.substr(start));
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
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
    return ErrorHandler(console, failure.code);
  } catch (const std::bad_alloc&) {
    return ErrorHandler(console, kOutOfMemory);
  }
}

}  // namespace vintrel
