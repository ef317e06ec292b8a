#include "platform/file_faults.h"

#include <cerrno>

#include "platform/file_internal.h"
#include "platform/platform_state.h"

// The test hooks of the file layer: every operation is counted, and the armed one fails with the
// chosen errno, or a crash fails it and every one after it.

namespace vintrel {

namespace {

FileFaults& Faults() {
  return Platform().faults;
}

}  // namespace

void InjectFileFault(long long nth, int error) {
  FileFaults& faults = Faults();
  faults.operationCount = 0;
  faults.crashAt = 0;
  faults.faultAt = error != 0 ? nth : 0;
  faults.faultError = error;
}

long long FileOperationCount() {
  return Faults().operationCount;
}

void InjectCrash(long long nth) {
  InjectFileFault(0, 0);
  Faults().crashAt = nth;
}

int BeginFileOperation() {
  FileFaults& faults = Faults();
  long long count = ++faults.operationCount;
  long long crash = faults.crashAt;
  if (crash != 0 && count >= crash) return EIO;
  long long armed = count;
  if (faults.faultAt != count || !faults.faultAt.compare_exchange_strong(armed, 0)) return 0;
  return faults.faultError;
}

}  // namespace vintrel
