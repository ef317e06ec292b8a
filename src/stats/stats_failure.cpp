#include "stats/stats_failure.h"

#include <cerrno>

namespace vintrel {

namespace {

std::string failureSubject;

std::string_view Reason(int code) {
  switch (code) {
    case kBadArgument:
      return "not a valid argument (see vintrel-stats --help)";
    case kOutOfMemory:
      return "out of memory";
    case kBadFileNameOrNumber:
    case kBadFileName:
      return "bad file name";
    case kFileNotFound:
      return "file not found";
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
      return "path/file access error";
  }
}

}  // namespace

void RaiseStatsFailure(int code, std::string subject) {
  failureSubject = std::move(subject);
  RaiseFailure(code);
}

int FailureCodeOfErrno(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EIO:
      return kDeviceIoError;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENAMETOOLONG:
      return kBadFileName;
    case ENOMEM:
      return kOutOfMemory;
    default:
      return kPathFileAccessError;
  }
}

void RaiseErrnoFailure(int error, std::string subject) {
  RaiseStatsFailure(FailureCodeOfErrno(error), std::move(subject));
}

std::string StatsFailureMessage(int code) {
  std::string message = "vintrel-stats: ";
  if (!failureSubject.empty()) message += failureSubject + ": ";
  message += Reason(code);
  return message;
}

}  // namespace vintrel
