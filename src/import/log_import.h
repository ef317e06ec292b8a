/*
 * Entry point of the log import, which prompts when `argument` is empty.
 */
#pragma once

#include <string>

#include "console/console.h"

namespace vintrel {

void LogImport(Console& console, const std::string& argument);

}  // namespace vintrel
