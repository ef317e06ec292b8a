#include "platform/clock.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/platform_state.h"

namespace vintrel {

namespace {

bool IsDateText(const char* text) {
  static constexpr char kPattern[] = "99-99-9999";
  for (int i = 0; i < 10; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (kPattern[i] == '9' ? !std::isdigit(c) : c != '-') return false;
  }
  if (text[10] != '\0') return false;
  int month = (text[0] - '0') * 10 + (text[1] - '0');
  int day = (text[3] - '0') * 10 + (text[4] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::time_t LocalMidnight(std::tm day, int daysLater) {
  day.tm_mday += daysLater;
  day.tm_hour = 0;
  day.tm_min = 0;
  day.tm_sec = 0;
  day.tm_isdst = -1;
  return std::mktime(&day);
}

void ReadDate(DaySpan& span, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  const int length = std::snprintf(span.text, sizeof span.text, "%02d-%02d-%04d", local.tm_mon + 1,
                                   local.tm_mday, local.tm_year + 1900);
  span.length = length > 0 ? static_cast<std::size_t>(length) : 0;
  span.from = LocalMidnight(local, 0);
  span.until = LocalMidnight(local, 1);
  // A zone whose midnight mktime cannot place: keep the text for this second only.
  if (span.from == -1 || span.until == -1 || now < span.from || now >= span.until) {
    span.from = now;
    span.until = now + 1;
  }
}

// One kept day for the whole program, read by every date hook and every scan. A report asks for
// the date once per block of records. The text is kept with the span of seconds from the day's
// local midnight to the next, so a call costs one clock read until the clock leaves that span (at
// midnight, or when the system clock is set).
std::string_view DayAt(std::time_t now) {
  DaySpan& kept = Platform().today;
  if (now < kept.from || now >= kept.until) ReadDate(kept, now);
  return std::string_view(kept.text, kept.length);
}

// The coarse clock is read from memory without entering the kernel; its few milliseconds of
// lag are far below the second that the day's span is counted in.
std::time_t CoarseNow() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return std::time(nullptr);
  return now.tv_sec;
}

}  // namespace

std::string TodayAt(std::time_t now) {
  return std::string(DayAt(now));
}

std::string SystemToday() {
  // A test hook: end-to-end runs fix the date here.
  const char* fixed = std::getenv("VINTREL_TODAY");
  if (fixed != nullptr && IsDateText(fixed)) return fixed;
  return TodayAt(std::time(nullptr));
}

std::string SystemDate::operator()() const {
  if (!fixed.empty()) return fixed;
  return TodayAt(clock != nullptr ? clock() : std::time(nullptr));
}

// Nothing but the program's own code could change its environment, and it does not: the variable
// is looked up once, not once per record.
std::function<std::string()> TodayHook() {
  const char* fixed = std::getenv("VINTREL_TODAY");
  return SystemDate{fixed != nullptr && IsDateText(fixed) ? std::string(fixed) : std::string()};
}

std::string_view TodayView(const SystemDate& date) {
  if (!date.fixed.empty()) return date.fixed;
  return DayAt(date.clock != nullptr ? date.clock() : CoarseNow());
}

}  // namespace vintrel
