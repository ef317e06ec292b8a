#include "platform/errno_mapping.h"

#include <cerrno>
#include <string>

#include "platform/failure.h"
#include "platform/failure_record.h"
#include "platform/file_internal.h"

// The one translation of errno into a FailureCode. Operations fall into groups that give the same
// errno different meanings: a missing name is "file not found" when opening, but an I/O error
// when it shows up while reading an open file.

namespace vintrel {

namespace {

enum Group { kOpening, kData, kNaming, kLooking, kGroups };

Group GroupOf(FileOp op) {
  switch (op) {
    case FileOp::kOpen:
      return kOpening;
    case FileOp::kRename:
    case FileOp::kRemove:
      return kNaming;
    case FileOp::kList:
    case FileOp::kStat:
      return kLooking;
    default:
      return kData;
  }
}

struct ErrnoRow {
  int error;
  int code[kGroups];  // kOpening, kData, kNaming, kLooking
};

constexpr ErrnoRow kDiskTable[] = {
    {ENOENT, {kFileNotFound, kDeviceIoError, kFileNotFound, kPathNotFound}},
    {ENOTDIR, {kPathNotFound, kDeviceIoError, kPathNotFound, kPathNotFound}},
    {ENOSPC, {kDiskFull, kDiskFull, kDiskFull, kDiskFull}},
    {EDQUOT, {kDiskFull, kDiskFull, kDiskFull, kDiskFull}},
    {EFBIG, {kDiskFull, kDiskFull, kDiskFull, kDiskFull}},
    {EACCES, {kPermissionDenied, kPermissionDenied, kPathFileAccessError, kPermissionDenied}},
    {EPERM, {kPermissionDenied, kPermissionDenied, kPathFileAccessError, kPermissionDenied}},
    {EROFS, {kPermissionDenied, kPermissionDenied, kPathFileAccessError, kPermissionDenied}},
    {ETXTBSY, {kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied}},
    {EBUSY, {kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied}},
    {EISDIR,
     {kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError}},
    {EIO, {kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError}},
    {EMFILE, {kTooManyFiles, kTooManyFiles, kTooManyFiles, kTooManyFiles}},
    {ENFILE, {kTooManyFiles, kTooManyFiles, kTooManyFiles, kTooManyFiles}},
    {ENAMETOOLONG, {kBadFileName, kBadFileName, kBadFileName, kBadFileName}},
    {EEXIST, {kFileAlreadyExists, kFileAlreadyExists, kFileAlreadyExists, kFileAlreadyExists}},
    {EBADF,
     {kBadFileNameOrNumber, kBadFileNameOrNumber, kBadFileNameOrNumber, kBadFileNameOrNumber}},
    {ENOMEM, {kOutOfMemory, kOutOfMemory, kOutOfMemory, kOutOfMemory}},
};
constexpr int kDiskOther[kGroups] = {kPathFileAccessError, kDeviceIoError, kPathFileAccessError,
                                     kPathFileAccessError};

// The printer knows only four failures: it is not there, it does not answer, it has no paper, or
// it broke down (which is also what a dead printer command amounts to).
constexpr ErrnoRow kPrinterTable[] = {
    {EAGAIN, {kDeviceTimeout, kDeviceTimeout, kDeviceTimeout, kDeviceTimeout}},
    {ETIMEDOUT, {kDeviceTimeout, kDeviceTimeout, kDeviceTimeout, kDeviceTimeout}},
    {ENOSPC, {kOutOfPaper, kOutOfPaper, kOutOfPaper, kOutOfPaper}},
    {EPIPE, {kDeviceFault, kDeviceFault, kDeviceFault, kDeviceFault}},
};
constexpr int kPrinterOther[kGroups] = {kDeviceUnavailable, kDeviceFault, kDeviceFault,
                                        kDeviceUnavailable};

}  // namespace

int FailureCodeForErrno(FileOp op, int error, bool isPrinter) {
  Group group = GroupOf(op);
  if (isPrinter) {
    for (const ErrnoRow& row : kPrinterTable)
      if (row.error == error) return row.code[group];
    return kPrinterOther[group];
  }
  for (const ErrnoRow& row : kDiskTable)
    if (row.error == error) return row.code[group];
  return kDiskOther[group];
}

void RaiseFileFailure(FileOp op, int error, std::string_view given, std::string_view resolved,
                      bool isPrinter, int code) {
  NoteFileFailure(op, error, given, resolved, isPrinter);
  RaiseFailureOn(code != 0 ? code : FailureCodeForErrno(op, error, isPrinter), std::string(given));
}

void RaiseFileFailure(FileOp op, int error, const OpenSlot& slot) {
  RaiseFileFailure(op, error, slot.given, slot.path, slot.isPrinter);
}

}  // namespace vintrel
