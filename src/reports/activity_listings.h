#pragma once

#include "reports/report_style.h"

// Listings that the activity reports and the file-name searches share step for step.

namespace vintrel {

// The screen's total line is left open (Join), so the window does not scroll past it.
constexpr ListingStyle ActivityScreenListing(TotalLineStyle total) {
  using enum Step;
  return {.steps = {kBanner, kHeadings, kScrollHint, kListingWindow, kScan, kEmptyLine, kCountsLine,
                    kTotalLine, kWholeScreen, kWaitForKey},
          .keys = ScanKeys::kScrollPause,
          .total = total};
}

// Today's activity on the printer, and the file-name searches of today and of a month: four empty
// lines before the headings, the dots starting after the first two; each pass prints its dot and
// then throws away a key typed meanwhile.
constexpr ListingStyle TodayPrinterListing(TotalLineStyle total) {
  using enum Step;
  return {.steps = {kBanner, kOpenOutput, kRule, kTitle, kHostLine, kCopyright, kRule, kEmptyLine,
                    kEmptyLine, kProgressDots, kEmptyLine, kEmptyLine, kHeadings, kScan, kEmptyLine,
                    kCountsLine, kTotalLine, kEmptyLine},
          .ruleLength = 41,
          .title = "     Vintrel   Ver. 2.0",
          .hostLine = kHostText,
          .keys = ScanKeys::kKeysSwallowed,
          .dot = DotPlace::kDotBeforeRead,
          .total = total};
}

// Every activity report's and file-name search's file: an empty line first, then the header with
// rules of the report's own length; the keyboard is not read, so keys typed meanwhile wait for
// whatever asks next.
constexpr ListingStyle ActivityFileListing(int ruleLength, DotPlace dot, TotalLineStyle total) {
  using enum Step;
  return {.steps = {kBanner, kOpenOutput, kEmptyLine, kRule, kTitle, kHostLine, kCopyright, kRule,
                    kProgressDots, kEmptyLine, kEmptyLine, kHeadings, kScan, kEmptyLine,
                    kCountsLine, kTotalLine, kEmptyLine},
          .ruleLength = ruleLength,
          .title = "     Vintrel  Ver. 2.0",
          .hostLine = kHostText,
          .keys = ScanKeys::kKeysNotRead,
          .dot = dot,
          .total = total};
}

}  // namespace vintrel
