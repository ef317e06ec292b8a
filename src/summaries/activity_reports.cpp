#include "summaries/activity_reports.h"

namespace vintrel {

// Comes with its own work; until then the menu entry returns at once.
void TodayActivityReport(Console&, const std::string&) {}
void MonthActivityReport(Console&, const std::string&) {}

}  // namespace vintrel
