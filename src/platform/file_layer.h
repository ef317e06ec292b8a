#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/path_resolution.h"

// The open-file table (file_layer.cpp): opening, locking and closing files, and which file an
// open file is. Every file-system call of the program goes through the file layer: the one place
// where errno becomes a FailureCode (raised as a Failure), and the place where a test makes an
// operation fail. Open files live in one table, so "close all files" (the main menu, the switch
// run, the error trap) needs no list of its own.
//
// The layer's other units, each with its header: file_io.h (reading and writing open files),
// file_names.h (renames, removes, looks at names), path_resolution.h (DOS paths),
// printer_pipe.h (the printer and its command), errno_mapping.h (errno to FailureCode) and
// file_faults.h (the test hooks). They share file_internal.h and keep their state in
// platform_state.h.

namespace vintrel {

enum class OpenMode {
  kRead,             // must exist
  kReadWrite,        // created empty when missing
  kReadWriteOrRead,  // kReadWrite, but read only when the file exists and may not be written
  kAppendText,       // created when missing; writing starts at the end, or at the first Ctrl-Z (26)
                     // within the last 128 bytes: the file is cut there before the first byte is
                     // written, and every write lands at the end of the file as it is then, so
                     // two programs appending at once cannot overwrite each other
  kAppendDevice,     // the printer device or file: opened for appending, created when missing
  kCreateNew,        // read and write a file that is created here: never an existing file, never
                     // through a symbolic link (58 when the name is taken); only its owner may
                     // read or write it; a data file
  kReadNoLink,       // kRead, and a data file (kDataFile below)
  kReadWriteNoLink,  // must exist; read and write; a data file
  kCreateNewReadable,  // kCreateNew, but with the permissions the umask leaves, for a file that
                       // others are meant to read (a page)
};

// An id names one opening of a file: once that file is closed, the id is refused (52), even
// after its place in the table holds another file.
using FileId = int;
inline constexpr FileId kNoFile = -1;

// Which file an open file is, whatever name it was opened by.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(FileId file);
// Whether nobody but this program's user (or root) can have written the file: it is owned by
// the effective user or by root, and neither its group nor others may write it.
bool WrittenOnlyByUs(FileId file);

// What is on the screen should be on the terminal before the program waits on the system: the
// file layer calls the hook before an operation that may take long (opening, renaming, removing,
// syncing). The view sets it from above; without one nothing happens.
void SetBeforeBlocking(std::function<void()> hook);

// A program started with descriptor 0, 1 or 2 closed would get its first data file as that
// descriptor, and then write the screen into the database or read the database as keys. This
// opens /dev/null on each of them that is closed; called before any file is opened. Returns 0,
// or the FailureCode when /dev/null cannot be opened.
int OpenClosedStandardDescriptors();

// What the program asks of a file it opens on its own (the log and its claim, the archive, the
// database, the journal, Talvex.txt): the last name is no symbolic link, and the file is a regular
// one, checked on the opened descriptor (a FIFO or a device is opened without waiting, so nothing
// blocks). Otherwise 75, and the diagnostic says what the file is. The directories on the way may
// be links: that is the operator's own layout.
inline constexpr unsigned kDataFile = 1;
// A report arrives whole: an exclusive lock on a regular file from its opening to its closing,
// waited for while another report holds it (a signal ends the wait). Any account that may read
// the file may lock it, so the wait says on standard error which file it waits for and ends
// after 30 seconds: 75, nothing written. Devices are not locked.
inline constexpr unsigned kWholeReport = 2;

// For a file that is only read but must be a regular one (a FIFO would keep the program waiting
// for ever, a device never ends): opened without waiting and checked on the descriptor like a
// data file (75 otherwise), but a symbolic link at the last name is followed.
inline constexpr unsigned kRegularFile = 4;
// A data file in the board's directory (the log, its claim, the archive), which the board's own
// account may have linked to any file: one with another name (a hard link) is refused too.
inline constexpr unsigned kBoardFile = 8;

// Opens a path (resolved with ResolvePath). Missing file: 53; missing directory: 76.
FileId OpenFile(PathName path, OpenMode mode, unsigned options = 0);
// The program's standard output as an open file, written as a stream (its own descriptor, so
// closing it leaves standard output open; a failed write or close is a failure of its own).
FileId OpenStandardOutput();

void CloseFile(FileId file);
void CloseFile(FileId file);  // closing kNoFile does nothing
void CloseAllFiles();
// For the error trap, which already ends the program with a failure: a second failure while
// closing cannot be reported and is dropped.
void CloseAllFilesQuietly();

}  // namespace vintrel
