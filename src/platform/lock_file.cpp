#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/failure.h"
#include "platform/file_internal.h"
#include "platform/path_resolution.h"

namespace vintrel {

namespace {

constexpr off_t kImportByte = 0;
constexpr off_t kWritingByte = 1;

// One byte's lock, on the open file description (not the process): F_OFD_SETLK or F_OFD_SETLKW.
long LockByte(int fd, int command, short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return CountedCall([&] { return fcntl(fd, command, &lock); });
}

// Why a lock file may not be trusted, or null: only its owner can have opened it.
const char* Untrusted(const struct stat& status, uid_t owner) {
  if (!S_ISREG(status.st_mode)) return "is not a regular file";
  if (status.st_uid != owner) return "belongs to another account";
  if (NamesOf(status) != 1) return kHardLinkText;
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) return "may be opened by other accounts";
  return nullptr;
}

// An open that failed on a name that is no lock file of ours says what the name is.
void RefuseWhatIsThere(const std::string& resolved, int error) {
  struct stat status;
  if (error != ELOOP && error != EACCES && error != EISDIR && error != ENXIO) return;
  if (lstat(resolved.c_str(), &status) != 0) return;
  if (S_ISLNK(status.st_mode)) RefuseDataFile(resolved, "is a symbolic link");
  if (const char* why = Untrusted(status, geteuid())) RefuseDataFile(resolved, why);
}

struct ClosesDescriptor {
  int fd;
  ~ClosesDescriptor() { close(fd); }
};

}  // namespace

FileId TakeLockFile(const NativePath& directory, std::string_view name, const char* busy,
                    LockRole role) {
  BeforeBlocking();
  const int index = FreeSlot();
  const NativePath path = directory.text.empty() ? ResolvePath(name) : ResolveIn(directory, name);
  const std::string& resolved = path.text;
  const long fd = CountedCall([&] {
    return open(resolved.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  });
  if (fd == -1) {
    const int error = errno;
    RefuseWhatIsThere(resolved, error);
    if (error == ENOENT || error == ENOTDIR)
      RaiseFileFailure(FileOp::kOpen, error, GivenName(directory), directory.text, false,
                       kPathNotFound);
    RaiseFileFailure(FileOp::kOpen, error, GivenName(path), resolved);
  }
  OpenSlot& slot = TakeSlot(index);
  slot.fd = static_cast<int>(fd);
  slot.given = GivenName(path);
  slot.path = resolved;
  try {
    if (const char* why = Untrusted(StatusOf(slot), geteuid())) RefuseDataFile(resolved, why);
    // Not waited for: a second import that waited would only find the log already taken.
    if (LockByte(slot.fd, F_OFD_SETLK, F_WRLCK, kImportByte) == -1) {
      const int error = errno;
      if (error == EAGAIN) RaiseFailure(kFileAlreadyOpen, busy);
      RaiseFileFailure(FileOp::kOpen, error, slot);
    }
    // A reader holds it only while it takes a length.
    if (role == LockRole::kImportWriting &&
        LockByte(slot.fd, F_OFD_SETLKW, F_WRLCK, kWritingByte) == -1)
      RaiseFileFailure(FileOp::kOpen, errno, slot);
  } catch (const Failure&) {
    close(slot.fd);
    slot = OpenSlot{};
    throw;
  }
  return slot.id;
}

bool WhileNoImportWrites(PathName path, FileId data, const std::function<void()>& look) {
  const uid_t dataOwner = StatusOf(SlotOf(data)).st_uid;
  const std::string resolved = SystemName(path);
  const long fd = CountedCall(
      [&] { return open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
  if (fd == -1) {
    const int error = errno;
    if (error == ENOENT || error == EACCES || error == EPERM || error == ELOOP || error == ENXIO ||
        error == ENOTDIR)
      return false;
    RaiseFileFailure(FileOp::kOpen, error, GivenName(path), resolved);
  }
  ClosesDescriptor closes{static_cast<int>(fd)};
  struct stat status;
  if (CountedCall([&] { return fstat(closes.fd, &status); }) == -1)
    RaiseFileFailure(FileOp::kStat, errno, GivenName(path), resolved);
  // Whoever could have opened a lock file of another account could hold a reader off for good.
  if (Untrusted(status, dataOwner) != nullptr && Untrusted(status, geteuid()) != nullptr)
    return false;
  if (LockByte(closes.fd, F_OFD_SETLKW, F_RDLCK, kWritingByte) == -1)
    RaiseFileFailure(FileOp::kOpen, errno, GivenName(path), resolved);
  look();
  return true;
}

}  // namespace vintrel
