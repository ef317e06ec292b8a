#include "reports/user_reports.h"

namespace vintrel {

// Comes with its own work; until then the menu entry returns at once.
void UploadReport(Console&, const std::string&) {}
void DownloadReport(Console&, const std::string&) {}

}  // namespace vintrel
