#include "stats/stats_failure.h"

#include <string_view>

#include "platform/locale_text.h"
#include "stats/glyph_text.h"

namespace vintrel {

namespace {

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
      return "path/file access error";
  }
}

}  // namespace

void RaiseStatsFailure(int code, std::string subject, const char* reason) {
  RaiseFailureOn(code, std::move(subject), reason);
}

std::string StatsFailureMessage(const Failure& failure) {
  std::string message = "vintrel-stats: ";
  if (!failure.subject.empty()) message += LocaleText(failure.subject) + ": ";
  // A reason may hold a path as the system spells it: shown so that no byte of it acts.
  message += failure.reason != nullptr ? PrintableInLocale(failure.reason)
                                       : std::string(Reason(failure.code));
  return message;
}

}  // namespace vintrel
