#pragma once

// The test hooks of the file layer (file_faults.cpp): every file operation is counted, and one
// of them can be made to fail.

#include <cstdint>
#include <string>

#include "platform/errno_mapping.h"

namespace vintrel {

// Test hook: the nth file operation from now on (1 = the next one) fails with `error`; 0 clears.
void InjectFileFault(long long nth, int error);
// Test hook: a crash at the nth file operation from now on: it and every one after it fail (EIO)
// without reaching the system, so nothing after it changes a file. InjectFileFault(0, 0) ends it.
void InjectCrash(long long nth);
// File operations performed since the program started (or since the last InjectFileFault).
long long FileOperationCount();

// Test hook aimed at one file and one operation, so that it hits the same operation whatever else
// runs meanwhile (other files, other threads): the nth `op` from now on (1 = the next) on a file
// whose last name is `name` (as resolved) fails with `error`, once. With an `offset` (not -1),
// only the reads or writes that start at that byte of the file count. Aimed at kOpen, kRead,
// kWrite, kSync and kTruncate of an open file; AimFileFault({}) and InjectFileFault(0, 0) clear it.
struct AimedFault {
  std::string name;
  FileOp op = FileOp::kRead;
  long long nth = 1;
  std::int64_t offset = -1;
  int error = 0;
};
void AimFileFault(const AimedFault& fault);

}  // namespace vintrel
