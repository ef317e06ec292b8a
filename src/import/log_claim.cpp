#include "import/log_claim.h"

#include "platform/failure.h"

namespace vintrel {

namespace {

void OpenClaimed(LogClaim& claim) {
  claim.file = OpenFile(claim.claimName, OpenMode::kRead);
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

void ClaimLog(LogClaim& claim, const std::string& directory) {
  claim.claimName = directory + "\\DOWNLOAD.$$$";
  if (FileExists(claim.claimName)) {
    // Left by an import that failed after a new log had appeared: its lines come first.
    claim.held = true;
    claim.logName = directory + "\\DOWNLOAD.TXT";
    claim.logGiven = claim.logName;
    OpenClaimed(claim);
    if (!TextAtEnd(claim.reader)) return;
    // Nothing in it to take over.
    CloseClaimed(claim);
    claim.held = false;
    RemoveFile(claim.claimName);
  }
  std::string given = directory + "\\download.txt";
  claim.logName = ResolvePath(given);
  claim.logGiven = given;
  // Renamed by the name as given, so that a failure names the directory as the operator typed it.
  RenameFile(given, claim.claimName);
  claim.held = true;
  OpenClaimed(claim);
}

void ReturnLog(LogClaim& claim) {
  if (!claim.held) return;
  if (claim.file != kNoFile) CloseClaimed(claim);
  RenameFileNoReplace(claim.claimName, claim.logName);
  claim.held = false;
}

}  // namespace vintrel
