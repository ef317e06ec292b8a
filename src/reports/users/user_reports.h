/*
 * Declares both per-user reports; an empty argument means asking at the console.
 */
#pragma once

#include <string>

#include "console/console.h"

namespace vintrel {

void UploadReport(Console& console, const std::string& argument);
void DownloadReport(Console& console, const std::string& argument);

}  // namespace vintrel
