/*
 * Finds a database file, opens it for reading through POSIX calls and hands its records out in
 * blocks. FindDatabase gives the path for OpenDatabase, which makes the reader ready;
 * ReadDatabasePart may then narrow it to a stretch, ReadRecordBlock is called until it returns 0,
 * and CloseDatabase ends the work. The reader carries the state between calls: the descriptor, the
 * block, the bytes of a cut record and the number of bytes still to read.
 */
#include "stats/database_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "stats/stats_failure.h"

namespace vintrel {

static_assert(sizeof(TransferRecord) == kRecordSize, "records are read straight into the block");

namespace {

// Folds only a to z, whatever the locale: "talvex.dat" matches "TALVEX.DAT", while bytes above 127
// must be equal.
bool SameInAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string FindDatabase(std::string_view given) {
  std::string path = given.empty() ? std::string("TALVEX.DAT") : std::string(given);
  struct stat status;
  // The exact spelling wins. Only when stat fails is the directory searched, and then the first
  // match readdir happens to give is taken.
  if (stat(path.c_str(), &status) == 0) return path;
  std::size_t slash = path.rfind('/');
  // The directory keeps its slash, so the found name can be put right behind it: "data/talvex.dat"
  // splits into "data/" and "talvex.dat".
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (DIR* entries = opendir(directory.c_str())) {
    std::string found;
    while (dirent* entry = readdir(entries)) {
      if (SameInAnyCase(entry->d_name, name)) {
        found = entry->d_name;
        break;
      }
    }
    closedir(entries);
    if (!found.empty()) return slash == std::string::npos ? found : directory + found;
  }
  RaiseStatsFailure(kFileNotFound, path);
}

void OpenDatabase(DatabaseReader& reader, const std::string& path) {
  reader.path = path;
  reader.descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader.descriptor < 0) RaiseErrnoFailure(errno, path);
  reader.block.resize(kBlockRecords);
  reader.pending = 0;
  reader.partialBytes = 0;
  reader.left = UINT64_MAX;
}

void ReadDatabasePart(DatabaseReader& reader, std::uint64_t offset, std::uint64_t bytes) {
  // Offset 0 makes no seek, because lseek fails on a pipe; reading then goes on from where the
  // descriptor stands.
  if (offset != 0 && lseek(reader.descriptor, static_cast<off_t>(offset), SEEK_SET) < 0)
    RaiseErrnoFailure(errno, reader.path);
  reader.pending = 0;
  reader.left = bytes;
}

std::uint64_t DatabaseLength(const DatabaseReader& reader) {
  struct stat status;
  if (fstat(reader.descriptor, &status) != 0) RaiseErrnoFailure(errno, reader.path);
  return S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
}

std::size_t ReadRecordBlock(DatabaseReader& reader) {
  char* bytes = reinterpret_cast<char*>(reader.block.data());
  const std::size_t capacity = reader.block.size() * kRecordSize;
  std::memcpy(bytes, reader.carried.bytes.data(), reader.pending);
  std::size_t filled = reader.pending;
  while (filled < capacity && reader.left > 0) {
    std::size_t wanted = capacity - filled;
    if (reader.left < wanted) wanted = static_cast<std::size_t>(reader.left);
    ssize_t got = read(reader.descriptor, bytes + filled, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      // This call must not return: got is -1 here and would be added to filled.
      RaiseErrnoFailure(errno, reader.path);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
    reader.left -= static_cast<std::uint64_t>(got);
    // A whole number of records is enough to go on with; a short read mid-record reads on.
    if (filled % kRecordSize == 0) break;
  }
  std::size_t count = filled / kRecordSize;
  std::size_t rest = filled % kRecordSize;
  if (count == 0) {
    // With 3 records and 10 bytes in the file, one call can return 3 and carry the 10 bytes; the
    // next reads nothing more and reports them here.
    reader.partialBytes = rest;  // the end of the file: what is left is a partial record
    reader.pending = 0;
    return 0;
  }
  // Bytes of a record cut by the block's end go to the front of the next block.
  reader.pending = rest;
  std::memcpy(reader.carried.bytes.data(), bytes + count * kRecordSize, rest);
  return count;
}

void CloseDatabase(DatabaseReader& reader) {
  if (reader.descriptor >= 0 && close(reader.descriptor) != 0) {
    // Cleared before the failure is raised, so a second call does not close the same number again.
    reader.descriptor = -1;
    RaiseErrnoFailure(errno, reader.path);
  }
  reader.descriptor = -1;
}

}  // namespace vintrel
