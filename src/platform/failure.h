#pragma once

// The one error trap: every failed file, device, keyboard or arithmetic operation raises a Failure
// carrying its FailureCode. Only the program's top level catches it (and the import's roll-back,
// which rethrows); the code chooses the message and becomes the exit status.

#include <string>

namespace vintrel {

enum FailureCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kBadRecordLength = 59,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
  // Ctrl-C, Ctrl-\, SIGTERM and SIGHUP end the program like a failure with 128 + the signal number.
  kSignalBase = 128,
};

struct Failure {
  int code;
  // Why, where the code alone does not tell the operator (a journal refused, and on what
  // ground); a text that lives as long as the program.
  const char* reason = nullptr;
  // What failed as the caller named it (the file's name as given, an argument): it travels with
  // the Failure, also from one thread to another. Empty when nothing names it.
  std::string subject = {};
};

[[noreturn]] void RaiseFailure(int code);
[[noreturn]] void RaiseFailure(int code, const char* reason);
[[noreturn]] void RaiseFailureOn(int code, std::string subject, const char* reason = nullptr);

}  // namespace vintrel
