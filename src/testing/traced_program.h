#pragma once

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "testing/program_runner.h"

// For tests: the real program, traced system call by system call, so that something can be done
// at the moment it is about to make its nth one (kill it, or run another program meanwhile). The
// point is the same however busy the machine is.

namespace vintrel {

// What to do at the nth system call; true when it ended the program (it has been reaped then).
using AtSystemCall = std::function<bool(pid_t)>;

// Runs the program with `arguments` (standard input from `input`, screens to /dev/null), stopped
// on entry to its atCall-th system call (0: never) for `action`. The exit status, -1 when a
// signal ended it, 126 when it could not be traced; `calls` counts the system calls it made.
inline int TracedRun(std::initializer_list<std::string> arguments, long atCall,
                     const AtSystemCall& action, long& calls,
                     const std::string& input = "/dev/null") {
  ProgramArguments program(arguments);
  auto waitFor = [](pid_t pid, int& status) {
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
  };
  pid_t pid = fork();
  if (pid == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    int in = open(input.c_str(), O_RDONLY);
    int null = open("/dev/null", O_RDWR);
    dup2(in, 0);
    dup2(null, 1);
    dup2(null, 2);
    execv(VINTREL_BINARY, program.argv.data());
    _exit(127);
  }
  int status = 0;
  waitFor(pid, status);  // stopped at its start
  if (!WIFSTOPPED(status)) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  calls = 0;
  bool inCall = false;
  int pass = 0;  // a signal for the program, handed on
  for (;;) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, pass);
    pass = 0;
    waitFor(pid, status);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -1;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pass = WSTOPSIG(status);
      continue;
    }
    inCall = !inCall;
    if (inCall && ++calls == atCall && action(pid)) return -1;
  }
}

// While it lives, the programs started do not search for leaks: the search cannot run under the
// tracer (the other runs of the program look for leaks), and it would only stretch the time after
// an import, in which kills find nothing left to break.
struct NoLeakSearch {
  std::string previous;
  bool had = false;
  NoLeakSearch() {
    if (const char* options = std::getenv("ASAN_OPTIONS")) {
      previous = options;
      had = true;
    }
    setenv("ASAN_OPTIONS",
           (previous.empty() ? "" : previous + ":").append("detect_leaks=0").c_str(), 1);
  }
  ~NoLeakSearch() {
    if (had) {
      setenv("ASAN_OPTIONS", previous.c_str(), 1);
    } else {
      unsetenv("ASAN_OPTIONS");
    }
  }
};

}  // namespace vintrel
