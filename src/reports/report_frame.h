#pragma once

#include <string>

#include "console/console.h"
#include "reports/report_style.h"

namespace vintrel {

// One run of a report: opens the database, in an interactive run (empty argument) shows
// OutputMenu and asks the report's question, in BatchMode takes the argument instead and appends
// to Talvex.txt; then runs the chosen target's listing and closes all files.
void RunReport(Console& console, const ReportStyle& style, const std::string& argument);

}  // namespace vintrel
