#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Every file-system call of the program goes through here: the one place where errno becomes a
// FailureCode (raised as a Failure), and the place where a test makes the Nth operation fail.
//
// Open files live in one table, so "close all files" (the main menu, the switch run, the error
// trap) needs no list of its own. Writes are buffered in the table and reach the disk when the
// buffer fills, on FlushFile, SyncFile and CloseFile.
//
// One unit in several files, which share file_internal.h and keep their state in
// platform_state.h: file_layer.cpp (the table, opening, locking, closing, identities, the
// standard descriptors), file_io.cpp (reading and writing open files), write_behind.cpp (the
// writer thread of a report file), read_ahead.cpp (a read made by a helper thread),
// file_names.cpp (renames, removes and looks at names), path_resolution.cpp (DOS paths),
// printer_pipe.cpp (the printer and its command), errno_mapping.cpp (errno to FailureCode,
// raising) and file_faults.cpp (the test hooks).

namespace vintrel {

enum class FileOp {
  kOpen,
  kRead,
  kWrite,
  kSeek,
  kSync,
  kTruncate,
  kRename,
  kRemove,
  kList,
  kClose,
  kStat
};

// The FailureCode a failed operation carries.
int FailureCodeForErrno(FileOp op, int error, bool isPrinter = false);

// Test hook: the nth file operation from now on (1 = the next one) fails with `error`; 0 clears.
void InjectFileFault(long long nth, int error);
// Test hook: a crash at the nth file operation from now on: it and every one after it fail (EIO)
// without reaching the system, so nothing after it changes a file. InjectFileFault(0, 0) ends it.
void InjectCrash(long long nth);
// File operations performed since the program started (or since the last InjectFileFault).
long long FileOperationCount();

// A path given in the DOS manner: "\" and "/" separate components, and each component is matched
// without regard to letter case against what exists (an exact match first). Components that match
// nothing are kept as given, so a file to be created is created under its given name.
std::string ResolvePath(std::string_view path);
// A resolved path split at its last "/": the directory ("." when the path has none, "/" for a
// name in the root) and the last name. Slashes at the end are dropped first.
struct PathParts {
  std::string_view directory;
  std::string_view name;
};
PathParts SplitPath(std::string_view path);

enum class OpenMode {
  kRead,             // must exist
  kReadWrite,        // created empty when missing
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
// A data file in the board's directory (the log, its claim, the archive), which the board's own
// account may have linked to any file: one with another name (a hard link) is refused too.
inline constexpr unsigned kBoardFile = 4;
// A report arrives whole: an exclusive lock on a regular file from its opening to its closing,
// waited for while another report holds it (a signal ends the wait). Any account that may read
// the file may lock it, so the wait says on standard error which file it waits for and ends
// after 30 seconds: 75, nothing written. Devices are not locked.
inline constexpr unsigned kWholeReport = 2;

// Opens a path (resolved with ResolvePath). Missing file: 53; missing directory: 76.
FileId OpenFile(std::string_view path, OpenMode mode, unsigned options = 0);
// The printer command: `command` run by /bin/sh with the written bytes on its standard input.
// A command that has died is a printer fault.
FileId OpenPipe(std::string_view command);
// The printer, chosen by the environment variable VINTREL_PRINTER: unset or empty, the device
// /dev/lp0; "|command", OpenPipe(command); anything else, that file, appended (kAppendDevice).
// A file is appended as one whole report (kWholeReport).
FileId OpenPrinter();
// The file VINTREL_PRINTER names, or empty when the printer is the device or a command.
std::string PrinterFileName();

// The program's standard output as an open file, written as a stream (its own descriptor, so
// closing it leaves standard output open; a failed write or close is a failure of its own).
FileId OpenStandardOutput();

// Writes all of `bytes` to a descriptor that is not a file of the table (standard output or
// error), again after EINTR, but not after a signal of its own: then errno is EINTR and the
// signal still pending. Returns how many were written: all, or fewer with errno saying why.
// A write that takes nothing is ENOSPC (the medium takes no more), never tried again.
std::size_t WriteAll(int fd, std::string_view bytes);

// Buffered write at the file's write position: 64 KiB are collected before they are written out.
void WriteFile(FileId file, std::string_view bytes);
// For a disk file that takes a great deal of output (an import, a listing): collects `bytes`
// (1 MiB unless given) instead. A pipe or device keeps its 64 KiB, so that a printer prints
// while a listing runs.
inline constexpr std::size_t kLargePieceBytes = 1 << 20;
void WriteInLargePieces(FileId file, std::size_t bytes = kLargePieceBytes);
// Appends `bytes` after the buffered ones without copying them into the buffer: what is buffered
// and `bytes` are written at once. For a caller whose bytes already lie in a large
// buffer of its own. A pipe or device, or a printer that converts its bytes, takes them as
// WriteFile does.
void WriteThrough(FileId file, std::string_view bytes);
// For a report file that takes a long listing: each full buffer is handed to a writer thread
// of the file's own while the next one fills (write_behind.cpp), so the disk's copy runs beside
// the report instead of after it. Anything else done with the file (flush, sync, read, length,
// positioned write, close) first waits for the write in flight, and a failed write is raised by
// the next of them, or by the next hand-off, with the bytes it did not write still buffered in
// their order. A report under one buffer never starts the thread. Regular files only.
void WriteBehindFile(FileId file);
// A file's write buffer: `size` bytes collected at the start of `storage`, whose length is the
// room there is. A caller that writes many short lines (a listing's hit lines) fills it in place
// through DirectBufferOf: it lays its bytes out at storage.data() + size where they fit, adds
// them to `size`, and calls WriteFullBuffer once `size` reaches `limit`.
struct WriteBuffer {
  std::vector<char> storage;
  std::size_t size = 0;
  std::size_t limit = 64 * 1024;  // a buffer this full is written out
  FileId owner = kNoFile;         // the file it may be filled in place for; kNoFile: none
};
// The buffer of an open file that takes its bytes as they are (not a printer with a character
// set to convert), with room for a line of `room` bytes; null for any other file. Valid while
// its `owner` is `file`: closing the file ends that.
WriteBuffer* DirectBufferOf(FileId file, std::size_t room);
void WriteFullBuffer(FileId file);
// Room for up to `size` bytes at the end of the write buffer, for a caller that builds its bytes
// where they are written; KeepWritten(file, used) then keeps the first `used` of them (0: none).
// Nothing else may be done with the file in between.
char* WriteRoom(FileId file, std::size_t size);
void KeepWritten(FileId file, std::size_t used);
void FlushFile(FileId file);
void SyncFile(FileId file);  // flush, then fsync
// Reads up to `size` bytes at `offset`; fewer only at the end of the file.
std::size_t ReadFileAt(FileId file, std::int64_t offset, char* buffer, std::size_t size);
// Reading on at the end of a file: "Input past end of file" (62), noted under the file's names,
// or under the names of the file the caller knows it by.
[[noreturn]] void RaiseReadPastEnd(FileId file);
[[noreturn]] void RaiseReadPastEnd(std::string_view given, std::string_view resolved);
// Reads up to `size` bytes from where the last ReadFileOn ended (the start at first): the one way
// to read a pipe. Fewer only at its end. ReadFileAt and ReadFileOn of one open file may run in
// several threads at once while no thread opens, writes or closes a file.
std::size_t ReadFileOn(FileId file, char* buffer, std::size_t size);
// Unbuffered write at `offset` (pending buffered bytes are flushed first).
void WriteFileAt(FileId file, std::int64_t offset, std::string_view bytes);
std::int64_t FileLength(FileId file);
// Where the next buffered byte will land (0 after opening kRead or kReadWrite).
std::int64_t WritePosition(FileId file);
// Moves the write position of a disk file (buffered bytes are written first).
void SetWritePosition(FileId file, std::int64_t position);
void TruncateFile(FileId file, std::int64_t length);
// Forgets the buffered bytes that have not reached the file yet, for a roll-back that cuts the
// file back anyway (otherwise a failed write would be tried again by the truncation and the close).
void DiscardBufferedWrites(FileId file);
void CloseFile(FileId file);  // closing kNoFile does nothing
void CloseAllFiles();
// For the error trap, which already ends the program with a failure: a second failure while
// closing cannot be reported and is dropped.
void CloseAllFilesQuietly();

void RenameFile(std::string_view from, std::string_view to);
// The same, but an existing `to` is never replaced: that is failure 58 and nothing changes.
void RenameFileNoReplace(std::string_view from, std::string_view to);
void RemoveFile(std::string_view path);
// Syncs the directory that holds `path`, so that a rename or delete there survives a power cut.
void SyncDirectoryOf(std::string_view path);
bool FileExists(std::string_view path);
// Whether two paths (each resolved with ResolvePath) name one file: the same device and inode when
// both exist, whatever the path, letter case or link; when neither exists yet, the same directory
// and names that differ at most in the case of letters a to z (either one, once created, is what
// the other resolves to).
bool SameFile(std::string_view path, std::string_view other);
// What a name stands for, the last name not followed: nothing, a symbolic link (dangling or not),
// or anything else.
enum class NameKind { kMissing, kLink, kOther };
NameKind KindOfName(std::string_view path);
// For a name the program is about to rename or take over: when it exists, it must be a regular
// file, no symbolic link and, as a board's file, have no other name (75, saying what it is, and
// nothing changed).
void RequireDataFileName(std::string_view path);

}  // namespace vintrel
