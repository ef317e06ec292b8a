#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/failure.h"
#include "console/file_layer.h"
#include "console/scripted_console.h"
#include "console/temp_directory.h"
#include "database/log_import.h"
#include "database/log_line.h"
#include "database/transfer_database.h"

// For the import tests: a board directory bbs/board below a fresh current directory, and what the
// files should hold.

namespace vintrel {

namespace fs = std::filesystem;

struct BoardDirectory {
  TempDirectory directory;
  const fs::path board = "bbs/board";
  const fs::path log = board / "DOWNLOAD.TXT";
  const fs::path archive = board / "DOWNLOAD.OLD";
  const fs::path claim = board / "DOWNLOAD.$$$";

  BoardDirectory() { fs::create_directories(board); }
  ~BoardDirectory() {
    InjectFileFault(0, 0);
    CloseAllFilesQuietly();
  }
  std::vector<std::string> BoardFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(board))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Runs the import and closes its files as its caller would; the FailureCode raised, or 0.
inline int RunImport(Console& console, const std::string& argument) {
  try {
    LogImport(console, argument);
    CloseAllFiles();
  } catch (const Failure& failure) {
    CloseAllFilesQuietly();
    return failure.code;
  }
  return 0;
}

inline std::string RecordFor(const std::string& line) {
  TransferRecord record;
  SetRecordFromLogLine(record, line);
  return std::string(record.bytes.data(), kRecordSize);
}

inline std::string RecordsFor(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += RecordFor(line);
  return bytes;
}

inline std::string ArchiveFor(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

inline std::string Records(int count, char fill) {
  return std::string(static_cast<std::size_t>(count) * kRecordSize, fill);
}

// Calls `watch` with the screen after every single screen write of the session from now on, so
// that a test sees what passes too quickly for a key wait (the dots) or acts in mid-import.
inline void WatchEveryWrite(ScriptedConsole& session, std::function<void(const Screen&)> watch) {
  constexpr std::uint32_t kAlwaysDue = 1u << 30;
  session.console.printsSinceShow = kAlwaysDue;
  session.console.show = [&session, watch](const Screen& screen, ShowReason reason) {
    if (reason == ShowReason::kBeforeWait) session.waits.push_back(CaptureRows(screen));
    if (reason == ShowReason::kProgress) watch(screen);
    session.console.printsSinceShow = kAlwaysDue;
  };
}

}  // namespace vintrel
