#include "stats/stats_failure.h"

#include <string_view>

#include "platform/failure_text.h"
#include "stats/glyph_text.h"

namespace vintrel {

namespace {

std::string_view Reason(int code) {
  return code == kBadArgument ? "not a valid argument (see vintrel-stats --help)"
                              : FailureCodeText(code);
}

}  // namespace

void RaiseStatsFailure(int code, std::string subject, const char* reason) {
  RaiseFailureOn(code, std::move(subject), reason);
}

std::string StatsFailureMessage(const Failure& failure) {
  std::string message = "vintrel-stats: ";
  if (!failure.subject.empty()) message += LocaleText(failure.subject) + ": ";
  message += failure.reason != nullptr ? std::string_view(failure.reason) : Reason(failure.code);
  return message;
}

}  // namespace vintrel
