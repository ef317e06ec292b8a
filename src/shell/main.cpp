#include <string>

#include "console/console.h"
#include "console/view.h"
#include "platform/file_layer.h"
#include "platform/interrupt.h"
#include "platform/locale_text.h"
#include "shell/failure_diagnostic.h"
#include "shell/information.h"
#include "shell/program.h"

// The command tail is the program's arguments joined by single blanks.
int main(int argc, char** argv) {
  // Before any file is opened; nothing can be shown when this fails, the screen being one of them.
  if (int code = vintrel::OpenClosedStandardDescriptors(); code != 0) return code;
  if (argc > 1 && vintrel::IsInformationRequest(argv[1])) return vintrel::WriteInformation(argv[1]);
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  // Before the terminal library starts, so that it keeps our handlers.
  vintrel::InstallSignalHandlers();
  vintrel::Console console;
  vintrel::StartView(console);
  // The view has set the locale that the arguments are written in.
  int status =
      vintrel::EndProgram(console, vintrel::RunProgram(console, vintrel::TextFromLocale(tail)));
  // After the terminal is restored, so the line stays below the last screen.
  vintrel::WriteFailureDiagnostic(status);
  return status;
}
