#include "platform/errno_mapping.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/failure.h"

namespace vintrel {
namespace {

struct MappingCase {
  FileOp op;
  int error;
  // Changes the answer for the same operation and errno: ENOSPC on a write gives kDiskFull for a
  // file but kOutOfPaper for the printer.
  bool isPrinter;
  int code;
};

// The operation counts as much as the errno: EACCES gives kPermissionDenied on opening but
// kPathFileAccessError on removing, so one row per errno would not do.
const MappingCase kCases[] = {
    // Missing names: not found when opening or removing, a path error while listing.
    {FileOp::kOpen, ENOENT, false, kFileNotFound},
    {FileOp::kRemove, ENOENT, false, kFileNotFound},
    {FileOp::kList, ENOENT, false, kPathNotFound},
    {FileOp::kOpen, ENOTDIR, false, kPathNotFound},
    // A full disk, whatever the operation.
    {FileOp::kWrite, ENOSPC, false, kDiskFull},
    {FileOp::kWrite, EDQUOT, false, kDiskFull},
    {FileOp::kTruncate, EFBIG, false, kDiskFull},
    // Refusals: permission denied for opening, an access error for removing and renaming.
    {FileOp::kOpen, EACCES, false, kPermissionDenied},
    {FileOp::kOpen, EPERM, false, kPermissionDenied},
    {FileOp::kOpen, EROFS, false, kPermissionDenied},
    {FileOp::kRemove, EACCES, false, kPathFileAccessError},
    {FileOp::kRename, EPERM, false, kPathFileAccessError},
    {FileOp::kRemove, EROFS, false, kPathFileAccessError},
    {FileOp::kOpen, ETXTBSY, false, kPermissionDenied},
    {FileOp::kRemove, EBUSY, false, kPermissionDenied},
    {FileOp::kOpen, EISDIR, false, kPathFileAccessError},
    {FileOp::kRead, EIO, false, kDeviceIoError},
    {FileOp::kOpen, EMFILE, false, kTooManyFiles},
    {FileOp::kOpen, ENFILE, false, kTooManyFiles},
    {FileOp::kOpen, ENAMETOOLONG, false, kBadFileName},
    {FileOp::kOpen, EEXIST, false, kFileAlreadyExists},
    {FileOp::kWrite, EBADF, false, kBadFileNameOrNumber},
    {FileOp::kRead, ENOMEM, false, kOutOfMemory},
    // Anything else: an access error when opening, an I/O error on an open file.
    {FileOp::kOpen, EXDEV, false, kPathFileAccessError},
    {FileOp::kRename, EXDEV, false, kPathFileAccessError},
    {FileOp::kRead, EINVAL, false, kDeviceIoError},
    {FileOp::kWrite, ENXIO, false, kDeviceIoError},
    {FileOp::kSync, EINVAL, false, kDeviceIoError},
    // The printer.
    {FileOp::kOpen, ENOENT, true, kDeviceUnavailable},
    {FileOp::kOpen, ENXIO, true, kDeviceUnavailable},
    {FileOp::kOpen, ENODEV, true, kDeviceUnavailable},
    {FileOp::kOpen, EACCES, true, kDeviceUnavailable},
    {FileOp::kWrite, EPIPE, true, kDeviceFault},
    {FileOp::kWrite, ENOSPC, true, kOutOfPaper},
    {FileOp::kWrite, EAGAIN, true, kDeviceTimeout},
    {FileOp::kWrite, ETIMEDOUT, true, kDeviceTimeout},
    {FileOp::kWrite, EIO, true, kDeviceFault},
    {FileOp::kClose, EIO, true, kDeviceFault},
};

TEST(FailureCodeForErrno, MapsEachErrnoByOperation) {
  // Expectations rather than assertions, so that one wrong row does not hide those after it. Rows
  // carry no name, so the message prints the inputs.
  for (const MappingCase& c : kCases)
    EXPECT_EQ(FailureCodeForErrno(c.op, c.error, c.isPrinter), c.code)
        << "op " << static_cast<int>(c.op) << ", errno " << c.error << ", printer " << c.isPrinter;
}

TEST(FailureCodeForErrno, PrinterFailuresStayPrinterCodes) {
  const FileOp ops[] = {FileOp::kOpen, FileOp::kWrite, FileOp::kSync, FileOp::kClose,
                        FileOp::kStat};
  // Five operations times errno 1 to 133 make 665 calls; 0 is left out because it stands for no
  // error.
  for (FileOp op : ops)
    for (int error = 1; error < 134; ++error) {
      int code = FailureCodeForErrno(op, error, true);
      // Which of the four comes back does not matter here; the table above settles that for the
      // combinations it lists.
      EXPECT_TRUE(code == kDeviceTimeout || code == kDeviceFault || code == kOutOfPaper ||
                  code == kDeviceUnavailable)
          << "op " << static_cast<int>(op) << ", errno " << error << " gave " << code;
    }
}

}  // namespace
}  // namespace vintrel
