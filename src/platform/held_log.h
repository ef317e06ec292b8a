#pragma once

#include <cstdint>

#include "platform/file_layer.h"

// A writer may keep the board's log open across its lines: after the log is claimed (renamed),
// such a writer goes on writing into the claimed file. Before that file is deleted, the import
// asks whether any other process still has it open for writing (held_log.cpp).

namespace vintrel {

enum class OtherWriters {
  kNone,     // none: a lease is held until the file closes, so none can open it unseen
  kHolding,  // another process has it open for writing: it may add lines at any time
  kUnknown,  // this account may not ask (not the file's owner, or no leases on its file system)
};
// Asks by a read lease on `file`, open for reading only, which the kernel grants only while no
// other descriptor has the file open for writing.
OtherWriters OtherWritersOf(FileId file);

// The first `length` bytes of the file become NUL bytes, which the text reader skips, and the file
// is synced: the lines there are taken, the rest stays for the next import. Punched out where the
// file system can, written over otherwise.
void BlankFront(FileId file, std::int64_t length);

}  // namespace vintrel
