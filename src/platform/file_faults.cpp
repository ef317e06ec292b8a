/*
 * Decides whether an operation of the file layer reaches the system or fails with an injected
 * errno. The arming functions set the shared FileFaults in Platform(), and the two
 * BeginFileOperation functions, asked just before a system call, return 0 or the errno. Counted
 * faults and crashes are positions in operationCount, while an aimed fault counts its own matches.
 */
#include "platform/file_faults.h"

#include <cerrno>

#include "platform/file_internal.h"
#include "platform/path_resolution.h"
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
  // A counted fault with both values set leaves an aimed one armed.
  if (nth == 0 || error == 0) AimFileFault({});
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

void AimFileFault(const AimedFault& fault) {
  FileFaults& faults = Faults();
  // Zero shuts the gate BeginFileOperationOn tests first; it opens again once the name and count
  // are in place.
  faults.aimedError = 0;
  faults.aimed = fault;
  faults.aimedSeen = 0;
  faults.aimedError = fault.error;
}

int BeginFileOperationOn(std::string_view path, FileOp op, std::int64_t offset) {
  const int counted = BeginFileOperation();
  FileFaults& faults = Faults();
  // An operation already failed by a counted fault or a crash is not counted as a match for the
  // aimed one.
  if (faults.aimedError == 0 || counted != 0) return counted;
  const AimedFault& aimed = faults.aimed;
  if (aimed.op != op || SplitPath(path).name != aimed.name) return 0;
  if (aimed.offset != -1 && aimed.offset != offset) return 0;
  if (++faults.aimedSeen != aimed.nth) return 0;
  return faults.aimedError.exchange(0);
}

int BeginFileOperation() {
  FileFaults& faults = Faults();
  long long count = ++faults.operationCount;
  long long crash = faults.crashAt;
  if (crash != 0 && count >= crash) return EIO;
  long long armed = count;
  // The exchange disarms the fault, so one operation takes it. Counting starts at 1, so a cleared
  // faultAt of 0 matches nothing.
  if (faults.faultAt != count || !faults.faultAt.compare_exchange_strong(armed, 0)) return 0;
  return faults.faultError;
}

}  // namespace vintrel
