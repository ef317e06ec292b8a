/*
 * Holds the table that ties menu keys and switches to the routines they run, and looks entries up
 * by key.
 */
#include "shell/bindings.h"

#include "import/log_import.h"
#include "reports/searches/file_name_searches.h"
#include "reports/summaries/activity_reports.h"
#include "reports/users/user_reports.h"

namespace vintrel {

namespace {

// Rows stand in switch test order, not menu key order, so sorting them by key would change which
// switch is tried first.
constexpr Binding kBindings[] = {
    {'2', "/U", UploadReport, false},
    {'3', "/D", DownloadReport, false},
    {'1', "/I", LogImport, false},
    {'5', "/M", MonthActivityReport, false},
    {'4', "/T", TodayActivityReport, true},
    {'8', "/A", FileNameSearchEntireBase, false},
    {'6', "/FT", FileNameSearchToday, false},
    {'7', "/FM", FileNameSearchMonth, false},
};

}  // namespace

std::span<const Binding> Bindings() {
  return kBindings;
}

const Binding* BindingForMenuKey(std::string_view key, std::span<const Binding> bindings) {
  // An empty or longer key binds to nothing, so key[0] below is always there.
  if (key.size() != 1) return nullptr;
  for (const Binding& binding : bindings) {
    if (binding.menuKey == key[0]) return &binding;
  }
  return nullptr;
}

}  // namespace vintrel
