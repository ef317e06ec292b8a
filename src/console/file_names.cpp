/*
 * Renames, removes, syncs, tests and lists files by name through POSIX calls. The operations
 * resolve the given path first, run the system call under CountedCall, and turn a failing errno
 * into a raised failure. When a rename or removal reports ENOENT, the source's parent directory is
 * examined to choose between the file-not-found and path-not-found codes.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/failure.h"
#include "console/file_internal.h"

// Operations on names rather than on open files.

namespace vintrel {

namespace {

// Trailing slashes go first, so "a/b/" gives "a", not "a/b". A bare "x" gives ".", and both "/x"
// and "/" give "/".
std::string ParentOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// ENOENT alone does not tell whether the last name or a directory above it is absent. If the
// parent exists and is a directory, only the file is missing; otherwise the path is.
int MissingFileCode(const std::string& resolvedPath) {
  std::string parent = ParentOf(resolvedPath);
  struct stat status;
  long result = CountedCall([&] { return stat(parent.c_str(), &status); });
  return result == 0 && S_ISDIR(status.st_mode) ? kFileNotFound : kPathNotFound;
}

void RenameFile(std::string_view from, std::string_view to) {
  std::string source = ResolvePath(from);
  std::string target = ResolvePath(to);
  if (CountedCall([&] { return rename(source.c_str(), target.c_str()); }) == 0) return;
  // Saved at once, because the stat in MissingFileCode can overwrite errno.
  int error = errno;
  if (error == ENOENT) RaiseFailure(MissingFileCode(source));
  RaiseFileFailure(FileOp::kRename, error);
}

void RenameFileNoReplace(std::string_view from, std::string_view to) {
  std::string source = ResolvePath(from);
  std::string target = ResolvePath(to);
  long result = CountedCall([&] {
    return renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  });
  if (result == -1 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the flag: a new link fails just the same when the name is taken.
    result = CountedCall([&] { return link(source.c_str(), target.c_str()); });
    // The old name goes only after the new link exists, so the file has a name throughout.
    if (result == 0) result = CountedCall([&] { return unlink(source.c_str()); });
  }
  if (result == 0) return;
  int error = errno;
  if (error == ENOENT) RaiseFailure(MissingFileCode(source));
  RaiseFileFailure(FileOp::kRename, error);
}

void RemoveFile(std::string_view path) {
  std::string resolved = ResolvePath(path);
  if (CountedCall([&] { return unlink(resolved.c_str()); }) == 0) return;
  int error = errno;
  if (error == ENOENT) RaiseFailure(MissingFileCode(resolved));
  RaiseFileFailure(FileOp::kRemove, error);
}

void SyncDirectoryOf(std::string_view path) {
  std::string directory = ParentOf(ResolvePath(path));
  long fd =
      CountedCall([&] { return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd == -1) RaiseFileFailure(FileOp::kOpen, errno);
  long synced = CountedCall([&] { return fsync(static_cast<int>(fd)); });
  // Kept before close, which may set errno itself.
  int error = errno;
  close(static_cast<int>(fd));
  // Some file systems cannot sync a directory; their renames are as safe as they get.
  if (synced == -1 && error != EINVAL) RaiseFileFailure(FileOp::kSync, error);
}

bool FileExists(std::string_view path) {
  std::string resolved = ResolvePath(path);
  struct stat status;
  if (CountedCall([&] { return stat(resolved.c_str(), &status); }) == 0) return true;
  // ENOTDIR means that a parent in the path is a plain file, so nothing can exist below it. Other
  // errors, such as EACCES, leave the answer unknown and are raised.
  if (errno == ENOENT || errno == ENOTDIR) return false;
  RaiseFileFailure(FileOp::kStat, errno);
}

std::vector<std::string> ListDirectory(std::string_view path) {
  std::string resolved = ResolvePath(path);
  std::vector<std::string> names;
  int error = ReadDirectoryEntries(resolved.empty() ? "." : resolved, names);
  if (error != 0) RaiseFileFailure(FileOp::kList, error);
  return names;
}

}  // namespace vintrel
