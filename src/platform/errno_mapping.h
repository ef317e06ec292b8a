#pragma once

// The operations of the file layer, and the one translation of a failed one's errno into the
// FailureCode it carries (errno_mapping.cpp).

namespace vintrel {

enum class FileOp {
  kOpen,
  kRead,
  kWrite,
  kSeek,
  kSync,
  kTruncate,
  kRename,
  kRemove,
  kList,
  kClose,
  kStat
};

// The FailureCode a failed operation carries.
int FailureCodeForErrno(FileOp op, int error, bool isPrinter = false);

}  // namespace vintrel
