#include <string_view>
#include <vector>

#include "platform/file_layer.h"
#include "platform/locale_text.h"
#include "stats/stats_program.h"

int main(int argc, char** argv) {
  // A closed standard output would otherwise be the first file opened, and a page written there.
  if (int code = vintrel::OpenClosedStandardDescriptors()) return code;
  vintrel::UseLocaleOfEnvironment();
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return vintrel::RunStatsProgram(arguments);
}
