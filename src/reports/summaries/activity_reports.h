/*
 * Declares the two activity reports: today's transfers and those of one month.
 */
#pragma once

#include <string>

#include "console/console.h"

namespace vintrel {

void TodayActivityReport(Console& console, const std::string& argument);
void MonthActivityReport(Console& console, const std::string& argument);

}  // namespace vintrel
