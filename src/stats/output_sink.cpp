#include "stats/output_sink.h"

#include "database/data_files.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/file_names.h"
#include "stats/stats_failure.h"

namespace vintrel {

namespace {

// The directory part of a path, separator included; empty for a name in the current directory.
// The database's name is split as given, where "\" separates too: SplitPath splits a resolved
// path at "/" only, and gives "." where this gives nothing.
std::string DirectoryOf(const std::string& path) {
  std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// Names tried for the new file beside the target before giving up: others may be left by runs
// that were killed, or be another run's at this moment.
constexpr int kTemporaryNames = 100;

}  // namespace

OutputSink StandardOutputSink() {
  OutputSink sink;
  sink.file = OpenStandardOutput();
  return sink;
}

void RefusePageTarget(const std::string& target, const std::string& database) {
  const std::string directory = DirectoryOf(database);
  bool data = HasDataFileName(target) || SameFile(target, database) ||
              NamesDatabaseFileIn(target, "") || NamesLogFileIn(target, "") ||
              (!directory.empty() &&
               (NamesDatabaseFileIn(target, directory) || NamesLogFileIn(target, directory)));
  if (data) RaiseStatsFailure(kPathFileAccessError, target, "a data file: nothing written");
  RequireDataFileName(target);
}

OutputSink PageSink(const std::string& target) {
  if (target == kStandardOutputName) return StandardOutputSink();
  OutputSink sink;
  sink.target = target;
  for (int number = 1;; ++number) {
    sink.temporary = target + ".new" + std::to_string(number);
    try {
      sink.file = OpenFile(sink.temporary, OpenMode::kCreateNewReadable);
      return sink;
    } catch (const Failure& failure) {
      if (failure.code != kFileAlreadyExists || number == kTemporaryNames) throw;
    }
  }
}

void WriteToSink(OutputSink& sink, std::string_view bytes) {
  WriteFile(sink.file, bytes);
}

void CloseSink(OutputSink& sink) {
  FileId file = sink.file;
  if (!sink.target.empty()) {
    // The place may have been taken by something else while the page was made.
    RequireDataFileName(sink.target);
    if (!TakeModeAndOwnerOf(file, sink.target))
      RaiseStatsFailure(kPathFileAccessError, sink.target,
                        "its owner cannot be kept by a page put in its place: nothing written");
    SyncFile(file);
  }
  sink.file = kNoFile;
  CloseFile(file);
  if (sink.target.empty()) return;
  try {
    RenameFile(sink.temporary, sink.target);
  } catch (Failure& failure) {
    failure.subject = sink.target;  // the file the operator named, not the new one beside it
    throw;
  }
  sink.temporary.clear();
}

void AbandonSink(OutputSink& sink) {
  try {
    FileId file = sink.file;
    sink.file = kNoFile;
    CloseFile(file);
  } catch (const Failure&) {
  }
  try {
    if (!sink.temporary.empty()) RemoveFile(sink.temporary);
  } catch (const Failure&) {
  }
  sink.temporary.clear();
}

}  // namespace vintrel
