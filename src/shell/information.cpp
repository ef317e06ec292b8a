/*
 * Answers a request for help or the version with fixed text on standard output.
 * IsInformationRequest decides whether the first argument is such a request, and WriteInformation
 * then fetches the matching text and turns the outcome of the write into an exit status. Nothing
 * is kept between calls.
 */
#include "shell/information.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errno_mapping.h"
#include "platform/file_io.h"

#ifndef VINTREL_BUILD_VERSION
#define VINTREL_BUILD_VERSION "unknown"
#endif

namespace vintrel {

namespace {

// One literal, joined from its pieces. Backslashes are doubled so that the reader sees a single
// one, as in the tr command, which must show \r as two characters to work when copied.
constexpr std::string_view kUsage =
    "usage: vintrel                    the menu, in the board's working directory\n"
    "       vintrel /SWITCH value ...  up to eight switches, unattended\n"
    "       vintrel --help | -h | /?   this text\n"
    "       vintrel --version          the version\n"
    "\n"
    "switches (letters are upper-cased; without its value a switch asks for it,\n"
    "except /T; unknown switches are skipped):\n"
    "  /I dir     import DOWNLOAD.TXT from dir: parts separated by \\, quoted\n"
    "  /U name    one user's uploads       /D name     one user's downloads\n"
    "  /T         today's transfers        /M month    one month's transfers\n"
    "  /FT file   one file name today      /FM mmfile  one file name in month mm\n"
    "  /A file    one file name in the whole database\n"
    "\n"
    "files: TALVEX.DAT, the database, in the current directory; DOWNLOAD.TXT, the\n"
    "  board's log (imported, then deleted), and DOWNLOAD.OLD, its archive, in the\n"
    "  board's directory; Talvex.txt, where switch runs append their reports.\n"
    "  Report files and printer output are code page 437 with CR LF line ends:\n"
    "  iconv -f CP437 -t UTF-8 Talvex.txt | tr -d '\\r' | less\n"
    "environment: VINTREL_PRINTER, the printer: unset, /dev/lp0; '|command', piped\n"
    "  to the command (a CUPS queue: '|lp'); anything else, that device or file\n"
    "  VINTREL_PRINTER_CHARSET, what the printer gets: unset or CP437, the bytes as\n"
    "  they are; UTF-8 (for CUPS); locale, the locale's character set\n"
    "exit status: 0, or the failure's code, told in one line on standard error\n"
    "\n"
    "more: man vintrel\n";

}  // namespace

bool IsInformationRequest(std::string_view firstArgument) {
  return firstArgument == "--help" || firstArgument == "-h" || firstArgument == "/?" ||
         firstArgument == "--version";
}

// Does not check its argument: whatever is not exactly --version gets the usage, so callers ask
// IsInformationRequest first.
std::string InformationText(std::string_view firstArgument) {
  if (firstArgument == "--version")
    return std::string("vintrel 2.0 (build ") + VINTREL_BUILD_VERSION + ")\n";
  return std::string(kUsage);
}

int WriteInformation(std::string_view firstArgument) {
  std::string text = InformationText(firstArgument);
  // A count short of the whole text is a failure too, so truncated output never ends with status
  // 0.
  if (WriteAll(STDOUT_FILENO, text) == text.size()) return 0;
  // Saved at once, since the calls below may overwrite errno before the message is built.
  int error = errno;
  // The same code goes into the message and becomes the exit status, so the two agree.
  int code = FailureCodeForErrno(FileOp::kWrite, error);
  std::string line =
      "vintrel: cannot write to standard output: " + std::string(std::strerror(error)) +
      " (failure " + std::to_string(code) + ")\n";
  WriteAll(STDERR_FILENO, line);  // nothing is left to tell a failure to
  return code;
}

}  // namespace vintrel
