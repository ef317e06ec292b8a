/*
 * Entry points of the file name searches, which differ in the dates a record may have.
 */
#pragma once

#include <string>

#include "console/console.h"

namespace vintrel {

void FileNameSearchToday(Console& console, const std::string& argument);
void FileNameSearchMonth(Console& console, const std::string& argument);
void FileNameSearchEntireBase(Console& console, const std::string& argument);

}  // namespace vintrel
