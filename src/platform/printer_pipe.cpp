#include "platform/printer_pipe.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/errno_mapping.h"
#include "platform/failure.h"
#include "platform/failure_record.h"
#include "platform/file_internal.h"
#include "platform/file_layer.h"
#include "platform/locale_text.h"

// The printer as a command: the printed bytes go to the standard input of /bin/sh -c command.

namespace vintrel {

namespace {

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunCommand(int input, int errors, int report, const char* shell,
                             const char* command) {
  // A group of its own, so that killing the group ends whatever the shell started too.
  setpgid(0, 0);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  // Ignored here, but the command expects the defaults.
  sigaction(SIGPIPE, &standard, nullptr);
  sigaction(SIGXFSZ, &standard, nullptr);
  dup2(input, STDIN_FILENO);
  // The command must not write over the screen: its output is dropped, its errors are kept for
  // the diagnostic.
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDOUT_FILENO);
  int errorTarget = errors >= 0 ? errors : null;
  if (errorTarget >= 0) dup2(errorTarget, STDERR_FILENO);
  execl(shell, "sh", "-c", command, static_cast<char*>(nullptr));
  int error = errno;
  ssize_t ignored = write(report, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// Starts the command; returns its pid and the write end of its input, or -1 with errno set.
// Its standard error goes to `errors` (-1: nowhere).
long StartCommand(const char* shell, const std::string& command, int errors, int& input) {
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
  if (child == 0) RunCommand(data[0], errors, report[1], shell, command.c_str());
  int forkError = errno;
  // Also here, so the group exists before the parent could kill it (the child may not have run).
  if (child > 0) setpgid(child, child);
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

// A file in memory rather than a pipe, so the command may write errors without waiting for this
// program to read them; sealed at a fixed size, so a command that floods its standard error
// cannot fill the memory (its writes past the end fail, the first part is kept). The command
// writes through the same open file, so the file's offset is how far it wrote. Without one, its
// errors go to /dev/null.
int OpenErrorCapture() {
  constexpr off_t kCaptureBytes = 64 * 1024;
  int errors = memfd_create("vintrel-printer-errors", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (errors < 0) return -1;
  if (ftruncate(errors, kCaptureBytes) != 0 ||
      fcntl(errors, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
    close(errors);
    return -1;
  }
  return errors;
}

}  // namespace

FileId OpenPipeWithShell(const char* shell, std::string_view command) {
  int index = FreeSlot();
  std::string text(command);
  int input = -1;
  int errors = OpenErrorCapture();
  int injected = BeginFileOperation();
  long child = -1;
  int error = injected;
  if (injected == 0 || injected == EINTR) {
    child = StartCommand(shell, text, errors, input);
    error = errno;
  }
  if (child == -1) {
    if (errors >= 0) close(errors);
    RaiseFileFailure(FileOp::kOpen, error, "|" + text, text, true, kDeviceUnavailable);
  }
  OpenSlot& slot = TakeSlot(index);
  slot.fd = input;
  slot.given = "|" + text;  // as VINTREL_PRINTER names it
  slot.path = text;
  slot.errors = errors;
  slot.mode = OpenMode::kAppendDevice;
  slot.isPrinter = true;
  slot.isStream = true;
  slot.child = static_cast<pid_t>(child);
  return slot.id;
}

void NoteCommandEnd(OpenSlot& slot, int waitStatus) {
  std::string tail;
  if (slot.errors >= 0) {
    // Only the end matters: the last line written.
    constexpr off_t kTail = 4096;
    off_t length = lseek(slot.errors, 0, SEEK_CUR);
    if (length < 0) length = 0;
    off_t from = length > kTail ? length - kTail : 0;
    tail.resize(static_cast<std::size_t>(length - from));
    ssize_t got = length > 0 ? pread(slot.errors, tail.data(), tail.size(), from) : 0;
    tail.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    close(slot.errors);
    slot.errors = -1;
  }
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
  std::size_t start = tail.find_last_of("\r\n");
  NotePrinterCommandEnd(slot.path, waitStatus,
                        start == std::string::npos ? tail : tail.substr(start + 1));
}

FileId OpenPipe(std::string_view command) {
  return OpenPipeWithShell("/bin/sh", command);
}

namespace {

FileId OpenPrinterNamed(std::string_view value) {
  // The device is never created: a missing printer port is a missing printer.
  if (value.empty()) return OpenWithFlags("/dev/lp0", OpenMode::kAppendDevice, O_WRONLY | O_APPEND);
  if (value.front() == '|') return OpenPipe(value.substr(1));
  return OpenFile(PrinterFileName(), OpenMode::kAppendDevice, kWholeReport);
}

}  // namespace

FileId OpenPrinter() {
  // Asked first: a printer that would get the wrong characters is not started at all.
  PrinterCharset charset = PrinterCharsetFromEnvironment();
  const char* choice = std::getenv("VINTREL_PRINTER");
  FileId printer = OpenPrinterNamed(choice != nullptr ? choice : "");
  SlotOf(printer).charset = charset;
  return printer;
}

std::string PrinterFileName() {
  const char* choice = std::getenv("VINTREL_PRINTER");
  std::string_view value = choice != nullptr ? choice : "";
  if (value.empty() || value.front() == '|') return "";
  // A path from the environment is in the locale's character set, as every path is once resolved.
  return TextFromLocale(value);
}

}  // namespace vintrel
