#include <dirent.h>

#include <algorithm>
#include <atomic>

#include "platform/failure.h"
#include "platform/failure_record.h"
#include "platform/file_internal.h"

namespace vintrel {

namespace {

// Atomic, as threads that read one open file share them (vintrel-stats counts in threads): each
// operation is counted once and an armed fault goes to exactly one of them.
std::atomic<long long> operationCount = 0;
std::atomic<long long> faultAt = 0;  // 0: no fault armed
std::atomic<int> faultError = 0;
std::atomic<long long> crashAt = 0;  // 0: no crash armed

}  // namespace

void InjectFileFault(long long nth, int error) {
  operationCount = 0;
  crashAt = 0;
  faultAt = error != 0 ? nth : 0;
  faultError = error;
}

long long FileOperationCount() {
  return operationCount;
}

void InjectCrash(long long nth) {
  InjectFileFault(0, 0);
  crashAt = nth;
}

int BeginFileOperation() {
  long long count = ++operationCount;
  long long crash = crashAt;
  if (crash != 0 && count >= crash) return EIO;
  long long armed = count;
  if (faultAt != count || !faultAt.compare_exchange_strong(armed, 0)) return 0;
  return faultError;
}

int ReadDirectoryEntries(const std::string& path, std::vector<std::string>& names) {
  long result = CountedCall([&]() -> long {
    names.clear();
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) return -1;
    for (;;) {
      errno = 0;
      dirent* entry = readdir(directory);
      if (entry == nullptr) break;
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    int readError = errno;
    closedir(directory);
    if (readError == 0) return 0;
    names.clear();
    errno = readError;
    return -1;
  });
  if (result == -1) return errno;
  // Sorted, so that a name matched without regard to case is chosen the same way every time.
  std::sort(names.begin(), names.end());
  return 0;
}

void RaiseFileFailure(FileOp op, int error, std::string_view given, std::string_view resolved,
                      bool isPrinter, int code) {
  NoteFileFailure(op, error, given, resolved, isPrinter);
  RaiseFailureOn(code != 0 ? code : FailureCodeForErrno(op, error, isPrinter), std::string(given));
}

void RaiseFileFailure(FileOp op, int error, const OpenSlot& slot) {
  RaiseFileFailure(op, error, slot.given, slot.path, slot.isPrinter);
}

}  // namespace vintrel
