#pragma once

#include <string>
#include <vector>

#include "platform/failure.h"
#include "shell/bindings.h"

// For tests of the menu and the switch run: the real table's keys and switches, bound to routines
// that only note that they ran and with what argument.

namespace vintrel {

struct RoutineCall {
  std::string name;
  std::string argument;
  bool operator==(const RoutineCall&) const = default;
};

inline std::vector<RoutineCall>& RecordedCalls() {
  static std::vector<RoutineCall> calls;
  return calls;
}

template <const char* kName>
void RecordCall(Console&, const std::string& argument) {
  RecordedCalls().push_back({kName, argument});
  // An argument naming a failure code raises it, to show what the error trap does.
  if (argument.rfind("FAIL", 0) == 0) RaiseFailure(std::stoi(argument.substr(4)));
}

inline constexpr char kImport[] = "LogImport";
inline constexpr char kUpload[] = "UploadReport";
inline constexpr char kDownload[] = "DownloadReport";
inline constexpr char kToday[] = "TodayActivityReport";
inline constexpr char kMonth[] = "MonthActivityReport";
inline constexpr char kSearchToday[] = "FileNameSearchToday";
inline constexpr char kSearchMonth[] = "FileNameSearchMonth";
inline constexpr char kSearchBase[] = "FileNameSearchEntireBase";

inline constexpr Binding kRecordingBindings[] = {
    {'2', "/U", RecordCall<kUpload>, false},       {'3', "/D", RecordCall<kDownload>, false},
    {'1', "/I", RecordCall<kImport>, false},       {'5', "/M", RecordCall<kMonth>, false},
    {'4', "/T", RecordCall<kToday>, true},         {'8', "/A", RecordCall<kSearchBase>, false},
    {'6', "/FT", RecordCall<kSearchToday>, false}, {'7', "/FM", RecordCall<kSearchMonth>, false},
};

}  // namespace vintrel
