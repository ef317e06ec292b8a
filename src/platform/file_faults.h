#pragma once

// The test hooks of the file layer (file_faults.cpp): every file operation is counted, and one
// of them can be made to fail.

namespace vintrel {

// Test hook: the nth file operation from now on (1 = the next one) fails with `error`; 0 clears.
void InjectFileFault(long long nth, int error);
// Test hook: a crash at the nth file operation from now on: it and every one after it fail (EIO)
// without reaching the system, so nothing after it changes a file. InjectFileFault(0, 0) ends it.
void InjectCrash(long long nth);
// File operations performed since the program started (or since the last InjectFileFault).
long long FileOperationCount();

}  // namespace vintrel
