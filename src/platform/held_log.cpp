#include "platform/held_log.h"

#include <fcntl.h>

#include <csignal>
#include <string>

#include "platform/file_internal.h"
#include "platform/file_io.h"

namespace vintrel {

OtherWriters OtherWritersOf(FileId file) {
  const OpenSlot& slot = SlotOf(file);
  // A broken lease is told by SIGIO, which would end the program: nothing is to be done about one
  // (the lease only keeps a new writer waiting until the file is closed).
  struct sigaction current {};
  if (sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
    std::signal(SIGIO, SIG_IGN);
  if (CountedCall([&] { return fcntl(slot.fd, F_SETLEASE, F_RDLCK); }) == 0)
    return OtherWriters::kNone;
  const int error = errno;
  if (error == EAGAIN || error == EBUSY) return OtherWriters::kHolding;
  if (error == EACCES || error == EPERM || error == EINVAL || error == ENOTSUP)
    return OtherWriters::kUnknown;
  RaiseFileFailure(FileOp::kOpen, error, slot);
}

void BlankFront(FileId file, std::int64_t length) {
  const OpenSlot& slot = SlotOf(file);
  if (length > 0 && CountedCall([&] {
                      return fallocate(slot.fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0,
                                       length);
                    }) == -1) {
    if (errno != EOPNOTSUPP && errno != ENOSYS) RaiseFileFailure(FileOp::kWrite, errno, slot);
    const std::string zeros(64 * 1024, '\0');
    for (std::int64_t at = 0; at < length; at += static_cast<std::int64_t>(zeros.size())) {
      const std::size_t part =
          static_cast<std::size_t>(std::min<std::int64_t>(length - at, zeros.size()));
      WriteFileAt(file, at, std::string_view(zeros).substr(0, part));
    }
  }
  SyncFile(file);
}

}  // namespace vintrel
