#include "import/log_claim.h"

#include "platform/failure.h"
#include "platform/file_layer.h"
#include "platform/file_names.h"
#include "platform/path_resolution.h"

namespace vintrel {

namespace {

void OpenClaimed(LogClaim& claim) {
  claim.file = OpenFile(claim.claimName, OpenMode::kReadNoLink, kBoardFile);
  claim.reader = OpenTextReader(claim.file);
  // A writer that still holds the log open may be in the middle of a line.
  claim.reader.wholeLines = true;
}

void CloseClaimed(LogClaim& claim) {
  FileId file = claim.file;
  claim.file = kNoFile;
  CloseFile(file);
}

}  // namespace

void CheckLogNames(const std::string& directory) {
  RequireDataFileName(directory + "\\DOWNLOAD.$$$");
  RequireDataFileName(directory + "\\download.txt");
}

void ClaimLog(LogClaim& claim, const std::string& directory) {
  claim.claimName = directory + "\\DOWNLOAD.$$$";
  // A link or a special file is neither taken over nor renamed: the board stays as it is.
  RequireDataFileName(claim.claimName);
  if (FileExists(claim.claimName)) {
    // Left by an import that failed after a new log had appeared: its lines come first.
    claim.held = true;
    claim.logName = ResolvePath(directory + "\\DOWNLOAD.TXT");
    OpenClaimed(claim);
    if (!TextAtEnd(claim.reader)) return;
    // Nothing in it yet, but a writer still holds it open: it stays, and so does the new log.
    if (OtherWritersOf(claim.file) == OtherWriters::kHolding) return;
    // Nothing in it to take over.
    CloseClaimed(claim);
    claim.held = false;
    RemoveFile(claim.claimName);
    SyncDirectoryOf(claim.claimName);
  }
  std::string given = directory + "\\download.txt";
  RequireDataFileName(given);
  claim.logName = ResolvePath(given);
  // Renamed by the name as given, so that a failure names the directory as the operator typed it.
  RenameFile(given, claim.claimName);
  claim.held = true;
  OpenClaimed(claim);
}

bool MoreToRead(LogClaim& claim) {
  if (!TextAtEnd(claim.reader)) return true;
  if (claim.writersAsked) return false;
  claim.writersAsked = true;
  claim.writers = OtherWritersOf(claim.file);
  return claim.writers == OtherWriters::kNone && !TextAtEnd(claim.reader);
}

void ReturnLog(LogClaim& claim) {
  if (!claim.held) return;
  if (claim.file != kNoFile) CloseClaimed(claim);
  RenameFileNoReplace(claim.claimName, claim.logName);
  claim.held = false;
  SyncDirectoryOf(claim.logName);
}

}  // namespace vintrel
