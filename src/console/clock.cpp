/*
 * Gives the local date as MM-DD-YYYY, unless the environment holds a text passing the shape and
 * range check, which is returned unchanged.
 */
#include "console/clock.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace vintrel {

namespace {

bool IsDateText(const char* text) {
  static constexpr char kPattern[] = "99-99-9999";
  for (int i = 0; i < 10; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A shorter text fails here on its terminating NUL, so the loop never reads past the end.
    if (kPattern[i] == '9' ? !std::isdigit(c) : c != '-') return false;
  }
  // Ten matches put index 10 within the string; 01-01-19966 has a '6' there and is refused.
  if (text[10] != '\0') return false;
  int month = (text[0] - '0') * 10 + (text[1] - '0');
  int day = (text[3] - '0') * 10 + (text[4] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

std::string SystemToday() {
  // A test hook: end-to-end runs fix the date here.
  const char* fixed = std::getenv("VINTREL_TODAY");
  if (fixed != nullptr && IsDateText(fixed)) return fixed;

  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

}  // namespace vintrel
