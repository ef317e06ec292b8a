#pragma once

#include <string>

#include "platform/file_layer.h"
#include "platform/held_log.h"
#include "platform/text_reader.h"

// Before its lines are read, the log is claimed: renamed to DOWNLOAD.$$$ in its own directory.
// From then on the board, which opens DOWNLOAD.TXT by name for every transfer, starts a new log,
// and the claimed file grows only through a writer that still holds it open; the import reads on
// until it has stopped growing. A failed import gives the log its name back, unless a new log has
// appeared meanwhile; the claimed log then waits for the next import, which takes it over before
// it touches the new log.

namespace vintrel {

struct LogClaim {
  std::string claimName;
  NativePath logName;  // where a failed import gives the log back, resolved when it was claimed
  FileId file = kNoFile;
  TextReader reader;
  bool held = false;
  // Whether another process still has the claimed log open for writing, asked once it was read to
  // its end (MoreToRead).
  bool writersAsked = false;
  OtherWriters writers = OtherWriters::kUnknown;
};

// 75 when the log or a claimed log in LogDirectory is a symbolic link or no regular file, before
// the import creates or changes anything.
void CheckLogNames(const std::string& directory);
// Claims LogDirectory's log and opens it for reading; 53 when there is none.
void ClaimLog(LogClaim& claim, const std::string& directory);
// Whether lines of the claimed log are left to import. Once it has been read to its end, the
// import asks whether another process still has it open for writing; when none has, what such a
// writer added before it closed is read too, and nothing can be added after that.
bool MoreToRead(LogClaim& claim);
// For a failed import: closes the claimed log and gives it its name back if that is still free.
void ReturnLog(LogClaim& claim);

}  // namespace vintrel
