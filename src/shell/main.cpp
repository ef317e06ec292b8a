#include <string>

#include "console/console.h"
#include "console/interrupt.h"
#include "console/view.h"
#include "shell/program.h"

// The command tail is the program's arguments joined by single blanks.
int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  vintrel::InstallSignalHandlers();
  vintrel::Console console;
  vintrel::StartView(console);
  int status = vintrel::RunProgram(console, tail);
  vintrel::StopView(console);
  return status;
}
