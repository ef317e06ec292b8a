#include "database/log_claim.h"

#include "console/failure.h"

namespace vintrel {

namespace {

void OpenClaimed(LogClaim& claim) {
  claim.file = OpenFile(claim.claimName, OpenMode::kRead);
  claim.reader = OpenTextReader(claim.file);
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
    OpenClaimed(claim);
    if (!TextAtEnd(claim.reader)) return;
    // Nothing in it to take over.
    CloseClaimed(claim);
    claim.held = false;
    RemoveFile(claim.claimName);
  }
  claim.logName = ResolvePath(directory + "\\download.txt");
  RenameFile(claim.logName, claim.claimName);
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
