#include <string_view>
#include <vector>

#include "platform/file_layer.h"
#include "platform/locale_text.h"
#include "rebuild/rebuild_program.h"

int main(int argc, char** argv) {
  // A closed descriptor would otherwise be the new database, and the messages written into it.
  if (int code = vintrel::OpenClosedStandardDescriptors()) return code;
  vintrel::UseLocaleOfEnvironment();
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return vintrel::RunRebuildProgram(arguments);
}
