/*
 * Turns the command line into a RebuildRun, hands it to RebuildDatabase and reports the outcome:
 * messages on standard error, help and version on standard output. A bad argument and a failed
 * file operation travel the same way, as a Failure thrown up to RunRebuildProgram, which closes
 * the files, prints one message and returns the failure's code as the exit status. Code after a
 * call that can fail therefore runs only when that call succeeded.
 */
#include "rebuild/rebuild_program.h"

#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>

#include "platform/failure.h"
#include "platform/failure_text.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/locale_text.h"
#include "rebuild/database_rebuild.h"

namespace vintrel {

namespace {

// Both a Failure's code and the exit status; FailureMessage adds the usage line for it. The same
// number below is a file descriptor and has nothing to do with it.
constexpr int kBadArgument = 2;
constexpr int kStandardError = 2;

const char* const kUsage = "usage: vintrel-rebuild [--into DIR] ARCHIVE...\n";
const char* const kHelp =
    "\n"
    "Writes a new TALVEX.DAT in DIR (the current directory unless given) from the boards'\n"
    "archives (DOWNLOAD.OLD), every line of each in the order given, as the record the import\n"
    "made of it. It never writes over a database: one in DIR is refused (75). It takes the\n"
    "import's locks, so no import runs meanwhile, and writes TALVEX.NEW, which it renames into\n"
    "place once it is whole and on the disk.\n"
    "\n"
    "  --into DIR   where the new database goes\n"
    "  --help, -h   this help\n"
    "  --version    the version\n"
    "\n"
    "Then have vintrel-stats audit the new database against the same archives.\n"
    "more: man vintrel-rebuild\n";

struct RebuildOptions {
  RebuildRun run;
  bool help = false;
  bool version = false;
};

// The subject carries the detail and the reason stays fixed, as in "--into: only once: not a valid
// argument (see vintrel-rebuild --help)".
[[noreturn]] void BadArgument(std::string subject) {
  RaiseFailureOn(kBadArgument, std::move(subject),
                 "not a valid argument (see vintrel-rebuild --help)");
}

// Arguments are judged from left to right, and help or version ends the parse at once: "--help
// --bogus" shows the help, "--bogus --help" is refused.
RebuildOptions ParseArguments(const std::vector<std::string_view>& arguments) {
  RebuildOptions options;
  bool intoGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // Code page 437 inside, as in the other programs.
    const std::string argument = TextFromLocale(arguments[i]);
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return options;
    } else if (argument == "--version") {
      options.version = true;
      return options;
    } else if (argument == "--into") {
      // A flag and not a look at the directory, since "." is the default and may also be given.
      if (intoGiven) BadArgument("--into: only once");
      if (i + 1 >= arguments.size()) BadArgument("--into takes a directory");
      // Takes the next argument whatever it looks like, so "--into -x" names a directory "-x".
      options.run.into = TextFromLocale(arguments[++i]);
      if (options.run.into.empty()) BadArgument("--into: an empty name");
      intoGiven = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      BadArgument(argument + ": no such option");
    } else if (argument.empty()) {
      BadArgument("an empty archive name");
    } else {
      options.run.archives.push_back(argument);
    }
  }
  if (options.run.archives.empty()) BadArgument("an archive at least");
  return options;
}

void Say(const std::string& text) {
  WriteAll(kStandardError, text);
}

std::string Shown(std::string_view text) {
  return PrintableInLocale(TextForLocale(text));
}

// A name as the shell takes it back, in single quotes.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    // Inside single quotes nothing can be escaped, so the quote is closed, an escaped one added
    // and a new one opened: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// The two reasons that earn a command are compared by address, so the Failure must carry the
// constant itself; an equal text stored elsewhere would get no advice.
std::string FailureMessage(const Failure& failure) {
  std::string message = "vintrel-rebuild: ";
  if (!failure.subject.empty()) message += Shown(failure.subject) + ": ";
  message +=
      failure.reason != nullptr ? std::string_view(failure.reason) : FailureCodeText(failure.code);
  message += '\n';
  // What to do about it, as a command.
  if (failure.reason == kDatabaseThere || failure.reason == kJournalThere) {
    const std::string name = Shown(failure.subject);
    // With -n an earlier ".lost" file is not overwritten, and "--" keeps a name starting with a
    // dash from being read as an option.
    message += "move it aside first, then rebuild:\n    mv -n -- " + Quoted(name) + ' ' +
               Quoted(name + ".lost") + '\n';
  }
  if (failure.code == kBadArgument) message += kUsage;
  return message;
}

int Run(const std::vector<std::string_view>& arguments) {
  RebuildOptions options = ParseArguments(arguments);
  if (options.help) {
    WriteAll(STDOUT_FILENO, std::string(kUsage) + kHelp);
    return 0;
  }
  if (options.version) {
    WriteAll(STDOUT_FILENO,
             std::string("vintrel-rebuild 2.0 (build ") + VINTREL_BUILD_VERSION + ")\n");
    return 0;
  }
  // The count of lines read on a terminal, rewritten in place; nothing where it is a file.
  const bool terminal = isatty(kStandardError) == 1;
  if (terminal) {
    options.run.progress = [](std::uint64_t lines) {
      // Formatted in place: it comes every few thousand lines of a long archive.
      char text[64];
      // At most 49 characters, even with a count of 20 digits, so the text is never cut and the
      // size is its true length. The count only grows, so each text covers the one before.
      const int size = std::snprintf(text, sizeof text, "\rvintrel-rebuild: %llu lines read",
                                     static_cast<unsigned long long>(lines));
      Say(std::string(text, static_cast<std::size_t>(size)));
    };
  }
  const std::uint64_t records = RebuildDatabase(options.run);
  // Leaves the rewritten line, so that the closing message does not run on after the count.
  if (terminal) Say("\n");
  Say("vintrel-rebuild: " + std::to_string(records) + (records == 1 ? " record" : " records") +
      " written to " + Shown(InDirectory(options.run.into, "TALVEX.DAT")) + '\n');
  return 0;
}

}  // namespace

int RunRebuildProgram(const std::vector<std::string_view>& arguments) {
  Failure failure{0};
  try {
    return Run(arguments);
  } catch (const Failure& raised) {
    failure = raised;
  } catch (const std::bad_alloc&) {
    failure = Failure{kOutOfMemory};
  }
  // RebuildDatabase holds its locks as plain FileIds, which unwinding does not close; they are let
  // go here.
  CloseAllFilesQuietly();
  Say(FailureMessage(failure));
  return failure.code;
}

}  // namespace vintrel
