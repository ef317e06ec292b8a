#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include "platform/failure.h"

// For the fault loops: the errors a real disk gives, with the codes each may become. Which one
// depends on the operation: a rename or a delete that may not be done is 75, an open or a write
// 70; a missing name is 53 or 76 by what is missing, and 57 on a file that is open. A directory
// that may not be listed is no failure by itself: its names are then taken as written, and a name
// written in another case than the file's is not found (53, or 76 for a directory).

namespace vintrel {

struct DiskError {
  int error;
  std::vector<int> codes;
};

inline const DiskError kDiskErrors[] = {
    {ENOSPC, {kDiskFull}},
    {EIO, {kDeviceIoError}},
    {EACCES, {kPermissionDenied, kPathFileAccessError, kFileNotFound, kPathNotFound}},
    {EROFS, {kPermissionDenied, kPathFileAccessError}},
    {ENOENT, {kFileNotFound, kPathNotFound, kDeviceIoError}},
};

// The row-8 message the error trap shows for a code.
inline std::string MessageFor(int code) {
  return code == kFileNotFound ? "Error - File not found -" : "Error - File / Path / Disk Error -";
}

}  // namespace vintrel
