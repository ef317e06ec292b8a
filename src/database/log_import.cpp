#include "database/log_import.h"

namespace vintrel {

// Comes with its own work; until then the menu entry returns at once.
void LogImport(Console&, const std::string&) {}

}  // namespace vintrel
