#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file_layer.h"

// Reading and writing open files (file_io.cpp). Writes are buffered in the open-file table and
// reach the disk when the buffer fills, on FlushFile, SyncFile and CloseFile.

namespace vintrel {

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
// Tells the kernel that the file will be read from the front to the end, so that it reads well
// ahead of each read. Only a hint: nothing fails.
void ReadSequentially(FileId file);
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

}  // namespace vintrel
