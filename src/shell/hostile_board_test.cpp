#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testing/import_fixture.h"
#include "testing/program_runner.h"
#include "testing/unprivileged.h"

// The board directory as an attacker or an unlucky operator leaves it, against the real program:
// a link, a FIFO or a device at each data file's name, journals that someone else may have
// written or that belong to another board, the printer setting naming the database. Each case
// ends with its status and a diagnostic that says what is wrong, and no byte changes inside or
// outside the board.

namespace vintrel {
namespace {

const std::string kSecret = "root's own secret\r\n";
const std::string kLogLine = "(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3";

// Every name below the current directory as lstat sees it: the type, the mode, and the bytes of
// a regular file or the target of a link.
std::map<std::string, std::string> Tree() {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    const std::string name = entry.path().string();
    if (name == "./screens.txt" || name == "./errors.txt") continue;
    // The import's lock files are made at its first run and stay for good.
    if (entry.path().filename() == "TALVEX.LCK") continue;
    struct stat status {};
    lstat(name.c_str(), &status);
    std::string what = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid) + ":";
    if (S_ISREG(status.st_mode)) what += ReadWholeFile(name);
    if (S_ISLNK(status.st_mode)) what += fs::read_symlink(name).string();
    tree[name] = what;
  }
  return tree;
}

struct Planted {
  std::string name;
  std::function<void(BoardDirectory&)> plant;
  std::vector<std::string> arguments;  // one or two
  int status;
  std::string diagnostic;         // a part of standard error
  const char* printer = nullptr;  // VINTREL_PRINTER for the run
  const char* keys = "/dev/null";
  bool needsRoot = false;
};

void Link(const fs::path& target, const fs::path& name) {
  fs::remove(name);
  fs::create_symlink(target.is_absolute() ? target : fs::absolute(target), name);
}
void Fifo(const fs::path& name) {
  fs::remove(name);
  ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
}
// What the killed import of the fixture leaves, the journal as `change` makes it.
void KilledImport(BoardDirectory& board, const std::function<void()>& change) {
  InterruptedImport().Killed(board);
  change();
}

TEST(HostileBoard, EachPlantedFileIsRefusedAndNothingChanges) {
  // Outside the board, in a directory of its own (made absolute in each case's directory).
  const fs::path secret = "outside/secret";
  const fs::path none = "outside/none";
  const std::string jnl = kJournalName;
  const std::vector<Planted> cases = [&] {
    std::vector<Planted> all;
    struct Name {
      const char* label;
      fs::path path;
      const char* shown;  // the resolved name in the diagnostic
    };
    const Name names[] = {
        {"DOWNLOAD.TXT", "bbs/board/DOWNLOAD.TXT", "bbs/board/DOWNLOAD.TXT"},
        {"DOWNLOAD.$$$", "bbs/board/DOWNLOAD.$$$", "bbs/board/DOWNLOAD.$$$"},
        {"DOWNLOAD.OLD", "bbs/board/DOWNLOAD.OLD", "bbs/board/DOWNLOAD.OLD"},
        {"TALVEX.DAT", "TALVEX.DAT", "TALVEX.DAT"},
        {"TALVEX.JNL", "TALVEX.JNL", "TALVEX.JNL"},
    };
    for (const Name& n : names) {
      const fs::path path = n.path;
      const std::string linkText = std::string(n.shown) + " is a symbolic link";
      const std::string specialText = std::string(n.shown) + " is not a regular file";
      auto label = [&](const char* what) { return std::string(n.label) + " " + what; };
      all.push_back({label("a link to a root-only file"),
                     [=](BoardDirectory&) { Link(secret, path); },
                     {"/I", "BBS\\BOARD"},
                     kPathFileAccessError,
                     linkText});
      all.push_back({label("a dangling link"),
                     [=](BoardDirectory&) { Link(none, path); },
                     {"/I", "BBS\\BOARD"},
                     kPathFileAccessError,
                     linkText});
      all.push_back({label("a FIFO"),
                     [=](BoardDirectory&) { Fifo(path); },
                     {"/I", "BBS\\BOARD"},
                     kPathFileAccessError,
                     specialText});
      all.push_back({label("a link to /dev/zero"),
                     [=](BoardDirectory&) { Link("/dev/zero", path); },
                     {"/I", "BBS\\BOARD"},
                     kPathFileAccessError,
                     linkText});
    }
    // A hard link is the file itself under another name: it must not be read, renamed or
    // written as the board's.
    for (const Name& n : names) {
      if (std::string(n.label).rfind("DOWNLOAD.", 0) != 0) continue;
      const fs::path path = n.path;
      all.push_back({std::string(n.label) + " a hard link to a root-only file",
                     [=](BoardDirectory&) {
                       fs::remove(path);
                       fs::create_hard_link(secret, path);
                     },
                     {"/I", "BBS\\BOARD"},
                     kPathFileAccessError,
                     std::string(n.shown) + " has more than one name (a hard link)"});
    }
    all.push_back({"a killed import's archive a hard link to a root-only file",
                   [&](BoardDirectory& board) {
                     KilledImport(board, [&] {
                       fs::remove(board.archive);
                       fs::create_hard_link(secret, board.archive);
                     });
                   },
                   {"/I", "BBS\\BOARD"},
                   kPathFileAccessError,
                   "bbs/board/DOWNLOAD.OLD has more than one name (a hard link)"});
    all.push_back({"DOWNLOAD.TXT a link to /dev/urandom",
                   [](BoardDirectory& board) { Link("/dev/urandom", board.log); },
                   {"/I", "BBS\\BOARD"},
                   kPathFileAccessError,
                   "bbs/board/DOWNLOAD.TXT is a symbolic link"});
    all.push_back({"a device node as DOWNLOAD.TXT",
                   [](BoardDirectory& board) {
                     fs::remove(board.log);
                     ASSERT_EQ(mknod(board.log.c_str(), S_IFCHR | 0644, makedev(1, 5)), 0);
                   },
                   {"/I", "BBS\\BOARD"},
                   kPathFileAccessError,
                   "bbs/board/DOWNLOAD.TXT is not a regular file",
                   nullptr,
                   "/dev/null",
                   true});
    for (const std::vector<std::string>& report :
         {std::vector<std::string>{"/T"}, std::vector<std::string>{"/M", "3"}}) {
      const std::string by = " (" + report[0] + ")";
      all.push_back({"Talvex.txt a link to a root-only file" + by,
                     [=](BoardDirectory&) { Link(secret, "Talvex.txt"); }, report,
                     kPathFileAccessError, "Talvex.txt is a symbolic link"});
      all.push_back({"Talvex.txt a dangling link" + by,
                     [=](BoardDirectory&) { Link(none, "Talvex.txt"); }, report,
                     kPathFileAccessError, "Talvex.txt is a symbolic link"});
      all.push_back({"Talvex.txt a FIFO" + by, [](BoardDirectory&) { Fifo("Talvex.txt"); }, report,
                     kPathFileAccessError, "Talvex.txt is not a regular file"});
    }
    all.push_back(
        {"a journal its group may write",
         [&](BoardDirectory& board) { KilledImport(board, [&] { chmod(jnl.c_str(), 0664); }); },
         {"/I", "BBS\\BOARD"},
         kPathFileAccessError,
         "TALVEX.JNL belongs to another user, or others may write it"});
    all.push_back(
        {"a journal anyone may write",
         [&](BoardDirectory& board) { KilledImport(board, [&] { chmod(jnl.c_str(), 0646); }); },
         {"/I", "BBS\\BOARD"},
         kPathFileAccessError,
         "TALVEX.JNL belongs to another user, or others may write it"});
    all.push_back({"a journal of another user",
                   [&](BoardDirectory& board) {
                     KilledImport(board, [&] {
                       ASSERT_EQ(chown(jnl.c_str(), UnprivilegedScope::kNobody, -1), 0);
                     });
                   },
                   {"/I", "BBS\\BOARD"},
                   kPathFileAccessError,
                   "TALVEX.JNL belongs to another user, or others may write it",
                   nullptr,
                   "/dev/null",
                   true});
    // The import is asked for another board than the journal's: that board's journal waits for
    // the import from its own board.
    all.push_back({"a journal of another board",
                   [&](BoardDirectory& board) {
                     KilledImport(board, [] {
                       fs::create_directories("other");
                       WriteWholeFile("other/DOWNLOAD.TXT", kLogLine + "\r\n");
                       WriteWholeFile("other/DOWNLOAD.OLD", "other archive\r\n");
                     });
                   },
                   {"/I", "OTHER"},
                   kPathFileAccessError,
                   "TALVEX.JNL is of an import from bbs/board, not from this directory"});
    all.push_back({"VINTREL_PRINTER naming TALVEX.DAT",
                   [](BoardDirectory&) {},
                   {"/M"},
                   kDeviceUnavailable,
                   "VINTREL_PRINTER names a data file",
                   "talvex.dat",
                   "keys"});
    all.push_back({"VINTREL_PRINTER a link to TALVEX.DAT",
                   [](BoardDirectory&) { Link("TALVEX.DAT", "printer"); },
                   {"/M"},
                   kDeviceUnavailable,
                   "VINTREL_PRINTER names a data file",
                   "printer",
                   "keys"});
    return all;
  }();

  int run = 0;
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) {
      std::printf("%-48s not tried: only root can plant it\n", c.name.c_str());
      continue;
    }
    BoardDirectory board;
    fs::create_directories("outside");
    WriteWholeFile(secret, kSecret);
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    WriteWholeFile(kDatabaseName, RecordsFor({kLogLine}));
    WriteWholeFile(board.archive, ArchiveFor({kLogLine}));
    WriteWholeFile(board.log, ArchiveFor({kLogLine, kLogLine}));
    WriteWholeFile("keys", "21\r ");
    c.plant(board);
    const auto before = Tree();
    if (c.printer != nullptr) setenv("VINTREL_PRINTER", c.printer, 1);
    pid_t program =
        c.arguments.size() == 1
            ? StartProgram({c.arguments[0]}, "screens.txt", "errors.txt", c.keys)
            : StartProgram({c.arguments[0], c.arguments[1]}, "screens.txt", "errors.txt", c.keys);
    unsetenv("VINTREL_PRINTER");
    ASSERT_GT(program, 0);
    EXPECT_EQ(Reap(program), c.status);
    const std::string errors = ReadWholeFile("errors.txt");
    EXPECT_NE(errors.find(c.diagnostic), std::string::npos) << errors;
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(LastScreenRow(ReadWholeFile("screens.txt"), 8), "Error - File / Path / Disk Error -");
    ++run;
  }
  std::printf("%d planted files refused\n", run);
}

// A caller's name with a terminal's escape sequences, a file name with a form feed, a bell and
// DEL: Talvex.txt gets a full stop for each, so that showing the file replays nothing.
// The archive and the database keep every byte.
TEST(HostileBoard, AReportFileReplaysNoEscapeSequence) {
  BoardDirectory board;
  const std::vector<std::string> lines = {
      "(D),\x1b]0;PWNED\x07\x1b[2J,03-15-2026,09:05,\x0c\x07\x7f.ZIP,B,1,2",
      "(U),PLAIN,03-15-2026,09:06,UTIL.ARC,A,1,2"};
  WriteWholeFile(board.log, ArchiveFor(lines));
  setenv("VINTREL_TODAY", "03-15-2026", 1);
  EXPECT_EQ(Reap(StartProgram({"/I", "BBS\\BOARD", "/T"}, "screens.txt", "errors.txt")), 0);
  unsetenv("VINTREL_TODAY");
  const std::string report = ReadWholeFile("Talvex.txt");
  ASSERT_NE(report.find(".]0;PWNED..[2J"), std::string::npos) << report;
  EXPECT_NE(report.find("....ZIP"), std::string::npos) << report;
  for (std::size_t at = 0; at < report.size(); ++at) {
    const auto byte = static_cast<unsigned char>(report[at]);
    const bool lineEnd = (byte == '\r' && report[at + 1] == '\n') ||
                         (byte == '\n' && at > 0 && report[at - 1] == '\r');
    EXPECT_TRUE(lineEnd || (byte >= 32 && byte != 127)) << "byte " << int{byte} << " at " << at;
  }
  EXPECT_EQ(ReadWholeFile(board.archive), ArchiveFor(lines));
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(lines));
}

}  // namespace
}  // namespace vintrel
