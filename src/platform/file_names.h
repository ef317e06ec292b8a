#pragma once

#include <string_view>

#include "platform/file_layer.h"
#include "platform/path_resolution.h"

// Renames, removes and looks at names (file_names.cpp); each typed path is resolved with
// ResolvePath, a NativePath taken as it stands.

namespace vintrel {

void RenameFile(PathName from, PathName to);
// The same, but an existing `to` is never replaced: that is failure 58 and nothing changes.
void RenameFileNoReplace(PathName from, PathName to);
void RemoveFile(PathName path);
// Syncs the directory that holds `path`, so that a rename or delete there survives a power cut.
void SyncDirectoryOf(PathName path);
bool FileExists(PathName path);
// Whether two paths (each resolved with ResolvePath) name one file: the same device and inode when
// both exist, whatever the path, letter case or link; when neither exists yet, the same directory
// and names that differ at most in the case of letters a to z (either one, once created, is what
// the other resolves to).
bool SameFile(PathName path, PathName other);
// What a name stands for, the last name not followed: nothing, a symbolic link (dangling or not),
// or anything else.
enum class NameKind { kMissing, kLink, kOther };
NameKind KindOfName(PathName path);
// For a name the program is about to rename or take over (the board's log and its claim): when it
// exists, it must be a regular file, no symbolic link and have no other name (75, saying what it
// is, and nothing changed).
void RequireDataFileName(PathName path);
// For a new file that is to take the place of `path` by a rename: the permission bits (without
// set-id and sticky bits) and the owner and group of the file there now are given to the open
// `file`; nothing when no file is there. False when the owner or group cannot be given (only root
// may give a file away): then nothing is changed.
bool TakeModeAndOwnerOf(FileId file, PathName path);

}  // namespace vintrel
