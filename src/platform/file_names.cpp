/*
 * Takes a path through SystemName, hands the result to system calls inside CountedCall, and turns
 * a failure into RaiseFileFailure. ENOENT and ENOTDIR are kept apart from other errors: functions
 * that look at a name take them to mean that nothing is there, while those that rename or remove
 * raise them. Nothing is remembered between calls, so an answer holds only for the moment of the
 * look. When a new file replaces an old one, TakeModeAndOwnerOf must come before RenameFile, while
 * the name still leads to the old file, and SyncDirectoryOf after it.
 */
#include "platform/file_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/ascii_text.h"
#include "platform/errno_mapping.h"
#include "platform/failure.h"
#include "platform/failure_record.h"
#include "platform/file_internal.h"
#include "platform/path_resolution.h"

// Operations on names rather than on open files.

namespace vintrel {

namespace {

std::string ParentOf(std::string_view path) {
  return std::string(SplitPath(path).directory);
}

}  // namespace

// Tells a missing file from a missing path by looking at the parent: if a directory is there, only
// the last name is missing. A failed stat gives kPathNotFound, and status is then not read, as
// nothing has filled it.
int MissingFileCode(const std::string& resolvedPath) {
  std::string parent = ParentOf(resolvedPath);
  struct stat status;
  long result = CountedCall([&] { return stat(parent.c_str(), &status); });
  return result == 0 && S_ISDIR(status.st_mode) ? kFileNotFound : kPathNotFound;
}

void RenameFile(PathName from, PathName to) {
  BeforeBlocking();
  std::string source = SystemName(from);
  std::string target = SystemName(to);
  if (CountedCall([&] { return rename(source.c_str(), target.c_str()); }) == 0) return;
  // Copied before the stat in MissingFileCode can overwrite errno. For errors other than ENOENT
  // the code passed is 0, which lets RaiseFileFailure derive one from the error.
  int error = errno;
  RaiseFileFailure(FileOp::kRename, error, GivenName(from), source, false,
                   error == ENOENT ? MissingFileCode(source) : 0);
}

void RenameFileNoReplace(PathName from, PathName to) {
  BeforeBlocking();
  std::string source = SystemName(from);
  std::string target = SystemName(to);
  long result = CountedCall([&] {
    return renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  });
  // A taken name gives EEXIST, which skips this branch and is raised below.
  if (result == -1 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the flag: a new link fails just the same when the name is taken.
    result = CountedCall([&] { return link(source.c_str(), target.c_str()); });
    // The old name goes only once the new one exists, so the file is never without a name; in
    // between it has both.
    if (result == 0) result = CountedCall([&] { return unlink(source.c_str()); });
  }
  if (result == 0) return;
  int error = errno;
  RaiseFileFailure(FileOp::kRename, error, GivenName(from), source, false,
                   error == ENOENT ? MissingFileCode(source) : 0);
}

void RemoveFile(PathName path) {
  BeforeBlocking();
  std::string resolved = SystemName(path);
  if (CountedCall([&] { return unlink(resolved.c_str()); }) == 0) return;
  int error = errno;
  RaiseFileFailure(FileOp::kRemove, error, GivenName(path), resolved, false,
                   error == ENOENT ? MissingFileCode(resolved) : 0);
}

void SyncDirectoryOf(PathName path) {
  BeforeBlocking();
  std::string directory = ParentOf(SystemName(path));
  long fd =
      CountedCall([&] { return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd == -1) RaiseFileFailure(FileOp::kOpen, errno, directory, directory);
  long synced = CountedCall([&] { return fsync(static_cast<int>(fd)); });
  // Kept before close, which may change errno.
  int error = errno;
  close(static_cast<int>(fd));
  // Some file systems cannot sync a directory; their renames are as safe as they get.
  if (synced == -1 && error != EINVAL) RaiseFileFailure(FileOp::kSync, error, directory, directory);
  RecordDirectorySynced(directory);
}

// Since stat follows links, a dangling link counts as not existing here, though KindOfName reports
// it as kLink.
bool FileExists(PathName path) {
  std::string resolved = SystemName(path);
  struct stat status;
  if (CountedCall([&] { return stat(resolved.c_str(), &status); }) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  int error = errno;
  RaiseFileFailure(FileOp::kStat, error, GivenName(path), resolved);
}

namespace {

bool StatIfExists(const std::string& resolved, struct stat& status) {
  if (CountedCall([&] { return stat(resolved.c_str(), &status); }) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  RaiseFileFailure(FileOp::kStat, errno, resolved, resolved);
}

std::string LastComponent(const std::string& resolved) {
  return UpperCased(SplitPath(resolved).name);
}

}  // namespace

// If either file exists, inodes alone decide, so one existing and one missing are never the same.
// If neither does, the last names are compared in capitals and then the parents by inode:
// talvex.jnl and TALVEX.JNL in one directory match, but two names under a missing directory don't,
// even when spelled alike.
bool SameFile(PathName path, PathName other) {
  std::string first = SystemName(path);
  std::string second = SystemName(other);
  struct stat firstStatus;
  struct stat secondStatus;
  bool firstExists = StatIfExists(first, firstStatus);
  bool secondExists = StatIfExists(second, secondStatus);
  if (firstExists || secondExists) {
    return firstExists && secondExists && firstStatus.st_dev == secondStatus.st_dev &&
           firstStatus.st_ino == secondStatus.st_ino;
  }
  if (LastComponent(first) != LastComponent(second)) return false;
  if (!StatIfExists(ParentOf(first), firstStatus)) return false;
  return StatIfExists(ParentOf(second), secondStatus) &&
         firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

NameKind KindOfName(PathName path) {
  std::string resolved = SystemName(path);
  struct stat status;
  if (CountedCall([&] { return lstat(resolved.c_str(), &status); }) == 0)
    return S_ISLNK(status.st_mode) ? NameKind::kLink : NameKind::kOther;
  if (errno == ENOENT || errno == ENOTDIR) return NameKind::kMissing;
  int error = errno;
  RaiseFileFailure(FileOp::kStat, error, GivenName(path), resolved);
}

void RefuseDataFile(std::string_view resolved, const char* what) {
  RaiseFailureSaying(kPathFileAccessError, std::string(resolved) + " " + what);
}

void RequireDataFileName(PathName path) {
  std::string resolved = SystemName(path);
  struct stat status;
  if (CountedCall([&] { return lstat(resolved.c_str(), &status); }) == -1) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    int error = errno;
    RaiseFileFailure(FileOp::kStat, error, GivenName(path), resolved);
  }
  // Tested before S_ISREG, which a link would fail too, so that the message names the link.
  if (S_ISLNK(status.st_mode)) RefuseDataFile(resolved, "is a symbolic link");
  if (!S_ISREG(status.st_mode)) RefuseDataFile(resolved, "is not a regular file");
  if (NamesOf(status) > 1) RefuseDataFile(resolved, kHardLinkText);
}

bool TakeModeAndOwnerOf(FileId file, PathName path) {
  std::string resolved = SystemName(path);
  struct stat status;
  if (CountedCall([&] { return lstat(resolved.c_str(), &status); }) == -1) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    int error = errno;
    RaiseFileFailure(FileOp::kStat, error, GivenName(path), resolved);
  }
  const OpenSlot& slot = SlotOf(file);
  const struct stat own = StatusOf(slot);
  // The owner comes before the mode, so a refusal with EPERM returns while the permission bits are
  // still untouched. When owner and group already match, fchown is skipped and the mode alone is
  // set; a mode of 02755 is given as 0755.
  if (own.st_uid != status.st_uid || own.st_gid != status.st_gid) {
    if (CountedCall([&] { return fchown(slot.fd, status.st_uid, status.st_gid); }) == -1) {
      if (errno == EPERM) return false;
      RaiseFileFailure(FileOp::kStat, errno, slot);
    }
  }
  if (CountedCall([&] { return fchmod(slot.fd, status.st_mode & 0777); }) == -1)
    RaiseFileFailure(FileOp::kStat, errno, slot);
  return true;
}

}  // namespace vintrel
