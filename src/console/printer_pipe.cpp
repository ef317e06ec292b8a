#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/failure.h"
#include "console/file_internal.h"

// The printer as a command: the printed bytes go to the standard input of /bin/sh -c command.

namespace vintrel {

namespace {

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunCommand(int input, int report, const char* shell, const char* command) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &standard, nullptr);  // ignored here, but the command expects the default
  dup2(input, STDIN_FILENO);
  // The command must not write over the screen.
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  execl(shell, "sh", "-c", command, static_cast<char*>(nullptr));
  int error = errno;
  ssize_t ignored = write(report, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// Starts the command; returns its pid and the write end of its input, or -1 with errno set.
long StartCommand(const char* shell, const std::string& command, int& input) {
  int data[2];
  int report[2];  // closed by a successful exec; carries exec's errno otherwise
  if (pipe2(data, O_CLOEXEC) == -1) return -1;
  if (pipe2(report, O_CLOEXEC) == -1) {
    int error = errno;
    close(data[0]);
    close(data[1]);
    errno = error;
    return -1;
  }
  pid_t child = fork();
  if (child == 0) RunCommand(data[0], report[1], shell, command.c_str());
  int forkError = errno;
  close(data[0]);
  close(report[1]);
  if (child == -1) {
    close(data[1]);
    close(report[0]);
    errno = forkError;
    return -1;
  }
  int execError = 0;
  ssize_t got;
  do {
    got = read(report[0], &execError, sizeof execError);
  } while (got == -1 && errno == EINTR);
  close(report[0]);
  if (got > 0) {
    close(data[1]);
    int status;
    while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
    errno = execError;
    return -1;
  }
  input = data[1];
  return child;
}

}  // namespace

FileId OpenPipeWithShell(const char* shell, std::string_view command) {
  FileId id = FreeSlot();
  // A command that has stopped reading must give a write error, not end the program.
  signal(SIGPIPE, SIG_IGN);
  std::string text(command);
  int input = -1;
  int injected = BeginFileOperation();
  long child = injected != 0 && injected != EINTR ? -1 : StartCommand(shell, text, input);
  if (child == -1) RaiseFailure(kDeviceUnavailable);
  OpenSlot& slot = TakeSlot(id);
  slot.fd = input;
  slot.path = text;
  slot.mode = OpenMode::kAppendDevice;
  slot.isPrinter = true;
  slot.isStream = true;
  slot.child = static_cast<pid_t>(child);
  return id;
}

FileId OpenPipe(std::string_view command) {
  return OpenPipeWithShell("/bin/sh", command);
}

FileId OpenPrinter() {
  const char* choice = std::getenv("VINTREL_PRINTER");
  std::string_view value = choice != nullptr ? choice : "";
  // The device is never created: a missing printer port is a missing printer.
  if (value.empty()) return OpenWithFlags("/dev/lp0", OpenMode::kAppendDevice, O_WRONLY | O_APPEND);
  if (value.front() == '|') return OpenPipe(value.substr(1));
  return OpenFile(value, OpenMode::kAppendDevice);
}

}  // namespace vintrel
