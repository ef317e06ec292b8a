#include "stats/stats_failure.h"

#include <string_view>

#include "platform/failure_text.h"
#include "platform/locale_text.h"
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
  // A reason may hold a path as the system spells it: shown so that no byte of it acts.
  message += failure.reason != nullptr ? PrintableInLocale(failure.reason)
                                       : std::string(Reason(failure.code));
  return message;
}

}  // namespace vintrel
