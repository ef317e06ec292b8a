/*
 * Keeps the process-wide count of file operations, with one armed fault for making a chosen
 * operation fail, and holds the directory reader and the errno-to-failure step.
 */
#include <dirent.h>

#include <algorithm>

#include "console/failure.h"
#include "console/file_internal.h"

namespace vintrel {

namespace {

long long operationCount = 0;
long long faultAt = 0;  // 0: no fault armed
int faultError = 0;

}  // namespace

void InjectFileFault(long long nth, int error) {
  operationCount = 0;
  faultAt = error != 0 ? nth : 0;
  faultError = error;
}

long long FileOperationCount() {
  return operationCount;
}

// After InjectFileFault(3, EIO) two calls return 0, the third returns EIO and disarms the fault,
// and the fourth returns 0 again.
int BeginFileOperation() {
  ++operationCount;
  if (faultAt == 0 || operationCount != faultAt) return 0;
  faultAt = 0;
  return faultError;
}

int ReadDirectoryEntries(const std::string& path, std::vector<std::string>& names) {
  long result = CountedCall([&]() -> long {
    names.clear();
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) return -1;
    for (;;) {
      // readdir returns null both at the end and on an error; only an errno cleared beforehand
      // tells them apart.
      errno = 0;
      dirent* entry = readdir(directory);
      if (entry == nullptr) break;
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    int readError = errno;
    closedir(directory);
    if (readError == 0) return 0;
    // A failed read leaves no partial list behind.
    names.clear();
    errno = readError;
    return -1;
  });
  if (result == -1) return errno;
  // Sorted, so that a name matched without regard to case is chosen the same way every time.
  std::sort(names.begin(), names.end());
  return 0;
}

void RaiseFileFailure(FileOp op, int error, bool isPrinter) {
  RaiseFailure(FailureCodeForErrno(op, error, isPrinter));
}

}  // namespace vintrel
