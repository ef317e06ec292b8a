/*
 * Turns a failure code into a fixed phrase through one switch; the views returned point at string
 * literals, so they stay valid after the call.
 */
#include "platform/failure_text.h"

#include "platform/failure.h"

namespace vintrel {

std::string_view FailureCodeText(int code) {
  switch (code) {
    case kOutOfMemory:
      return "out of memory";
    case kBadFileNameOrNumber:
    case kBadFileName:
      return "bad file name";
    case kFileNotFound:
      return "file not found";
    case kFileAlreadyOpen:
      return "file already open";
    case kFileAlreadyExists:
      return "file already exists";
    case kDeviceIoError:
      return "device I/O error";
    case kDiskFull:
      return "disk full";
    case kTooManyFiles:
      return "too many files open";
    case kPermissionDenied:
      return "permission denied";
    case kPathNotFound:
      return "path not found";
    default:
      // A code strictly above kSignalBase counts as a signal; kSignalBase itself and other codes
      // without a case get the access error text.
      return code > kSignalBase ? "ended by a signal" : "path/file access error";
  }
}

}  // namespace vintrel
