/*
 * Turns a run's exit status into one line of text on standard error. The body is chosen from the
 * most specific source to the least: a reason noted with the failure, the file or printer it
 * struck, the printer command's end, a signal, and last the plain name of the code. The file note
 * and the command's end are state kept by the platform layer, so the line is right only if it is
 * built after the failure was noted and the printer command waited for.
 */
#include "shell/failure_diagnostic.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "platform/errno_mapping.h"
#include "platform/failure.h"
#include "platform/failure_record.h"
#include "platform/file_io.h"
#include "platform/locale_text.h"

namespace vintrel {

namespace {

// The text has to read well alone, as in "vintrel: overflow (failure 6)", and after the colon of a
// "cannot read ..." line.
struct CodeText {
  int code;
  const char* text;
};

// Status 2 is the switch run's own: more than eight switches.
constexpr CodeText kCodeTexts[] = {
    {2, "more than eight switches"},
    {kIllegalFunctionCall, "illegal function call"},
    {kOverflow, "overflow"},
    {kOutOfMemory, "out of memory"},
    {kDeviceTimeout, "printer timeout"},
    {kDeviceFault, "printer fault"},
    {kOutOfPaper, "printer out of paper"},
    {kBadFileNameOrNumber, "bad file name or number"},
    {kFileNotFound, "file not found"},
    {kBadFileMode, "bad file mode"},
    {kFileAlreadyOpen, "file already open"},
    {kDeviceIoError, "device I/O error"},
    {kFileAlreadyExists, "file already exists"},
    {kBadRecordLength, "bad record length"},
    {kDiskFull, "disk full"},
    {kInputPastEndOfFile, "input past end of file"},
    {kBadRecordNumber, "bad record number"},
    {kBadFileName, "bad file name"},
    {kTooManyFiles, "too many files"},
    {kDeviceUnavailable, "device unavailable"},
    {kPermissionDenied, "permission denied"},
    {kDiskNotReady, "disk not ready"},
    {kDiskMediaError, "disk media error"},
    {kPathFileAccessError, "path/file access error"},
    {kPathNotFound, "path not found"},
};

std::string CodeDescription(int code) {
  for (const CodeText& row : kCodeTexts)
    if (row.code == code) return row.text;
  // A status without a row still gives a whole line: 99 becomes "vintrel: failure (failure 99)".
  return "failure";
}

const char* Verb(FileOp op) {
  switch (op) {
    case FileOp::kOpen:
      return "open";
    case FileOp::kRead:
      return "read";
    case FileOp::kWrite:
      return "write to";
    case FileOp::kSeek:
      return "seek in";
    case FileOp::kSync:
      return "sync";
    case FileOp::kTruncate:
      return "truncate";
    case FileOp::kRename:
      return "rename";
    case FileOp::kRemove:
      return "remove";
    case FileOp::kList:
      return "list";
    case FileOp::kClose:
      return "close";
    case FileOp::kStat:
      return "look up";
  }
  return "use";
}

std::string SignalName(int signo) {
  // The abbreviation comes without its prefix, "INT" for 2, and is null for a number that has
  // none, such as a real-time signal.
  const char* abbreviation = sigabbrev_np(signo);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation
                                 : "signal " + std::to_string(signo);
}

bool IsCommand(std::string_view given) {
  return !given.empty() && given.front() == '|';
}

// A name in the locale's set (from the system or the environment), as the terminal may show it.
std::string Shown(std::string_view name) {
  return PrintableInLocale(name);
}

// The name as given, and as found when that differs. A file's given name is the program's own
// text, in code page 437 (as typed); a printer's comes from the environment.
std::string NameOf(const FileFailureNote& note) {
  // Conversion to the locale's set comes before the filter for printable text, which judges bytes
  // in that set.
  const std::string given = Shown(note.isPrinter ? note.given : TextForLocale(note.given));
  if (note.resolved.empty() || note.resolved == note.given) return given;
  // With no given name the found one stands alone, not in brackets after nothing.
  if (note.given.empty()) return Shown(note.resolved);
  return given + " (" + Shown(note.resolved) + ")";
}

std::string TargetOf(const FileFailureNote& note) {
  if (!note.isPrinter) return NameOf(note);
  // Dropping the first character is in range, because IsCommand is false for an empty name.
  if (IsCommand(note.given)) return "the printer command '" + Shown(note.given.substr(1)) + "'";
  return "the printer " + NameOf(note);
}

bool CommandFailed(const PrinterCommandEnd& end) {
  // A command killed by a signal or one that could not be waited for counts as failed too, not
  // just a nonzero exit.
  return end.ended && !(WIFEXITED(end.waitStatus) && WEXITSTATUS(end.waitStatus) == 0);
}

// "exited with status 127: sh: 1: lpr: not found"
std::string HowItEnded(const PrinterCommandEnd& end) {
  std::string text;
  // -1 is no real wait status, so it is tested before the macros take it apart.
  if (end.waitStatus == -1)
    text = "could not be waited for";
  else if (WIFEXITED(end.waitStatus))
    text = "exited with status " + std::to_string(WEXITSTATUS(end.waitStatus));
  else if (WIFSIGNALED(end.waitStatus))
    text = "was killed by " + SignalName(WTERMSIG(end.waitStatus));
  else
    text = "ended";
  if (!end.lastErrorLine.empty()) text += ": " + Shown(end.lastErrorLine);
  return text;
}

bool IsPrinterCode(int code) {
  return code == kDeviceTimeout || code == kDeviceFault || code == kOutOfPaper ||
         code == kDeviceUnavailable;
}

std::string Body(int status) {
  const FileFailureNote* found = FileFailureNoteFor(status);
  const PrinterCommandEnd& command = LastPrinterCommandEnd();
  // A noted reason replaces the whole body, with no verb or target around it.
  if (found != nullptr && !found->reason.empty()) return found->reason;
  if (found != nullptr && !(found->given.empty() && found->resolved.empty())) {
    const FileFailureNote& note = *found;
    bool commandStart = note.isPrinter && IsCommand(note.given) && note.op == FileOp::kOpen;
    // A failure with no errno behind it (reading past the end of the log) says what it is.
    std::string why = note.error != 0 ? std::strerror(note.error) : CodeDescription(status);
    std::string text = std::string("cannot ") + (commandStart ? "start" : Verb(note.op)) + " " +
                       TargetOf(note) + ": " + why;
    // A broken pipe says little by itself, so the command's own end follows: "Broken pipe; it
    // exited with status 2: out of paper".
    if (note.isPrinter && IsCommand(note.given) && CommandFailed(command))
      text += "; it " + HowItEnded(command);
    return text;
  }
  // No file is named from here on. The test for a printer code keeps a failed command from being
  // blamed for an unrelated failure.
  if (IsPrinterCode(status) && CommandFailed(command))
    return "the printer command '" + Shown(command.command) + "' " + HowItEnded(command);
  // Signals 1 to 64 are accepted: status 130 gives 2, SIGINT.
  if (status > kSignalBase && status < kSignalBase + 65)
    return "interrupted by " + SignalName(status - kSignalBase);
  return CodeDescription(status);
}

}  // namespace

std::string FailureDiagnostic(int status) {
  return "vintrel: " + Body(status) + " (failure " + std::to_string(status) + ")";
}

void WriteFailureDiagnostic(int status) {
  if (status == 0) return;
  std::string line = FailureDiagnostic(status) + "\n";
  // Standard error is the last place left to report to: a failure to write there cannot be told.
  WriteAll(STDERR_FILENO, line);
}

}  // namespace vintrel
