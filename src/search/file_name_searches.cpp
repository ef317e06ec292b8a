#include "search/file_name_searches.h"

namespace vintrel {

// Comes with its own work; until then the menu entry returns at once.
void FileNameSearchToday(Console&, const std::string&) {}
void FileNameSearchMonth(Console&, const std::string&) {}
void FileNameSearchEntireBase(Console&, const std::string&) {}

}  // namespace vintrel
