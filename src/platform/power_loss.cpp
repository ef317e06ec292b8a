#include "platform/power_loss.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_internal.h"
#include "platform/platform_state.h"

namespace vintrel {

#ifdef VINTREL_POWER_LOSS_RECORD

namespace {

using Inode = PowerLossRecord::Inode;
using DirectoryOp = PowerLossRecord::DirectoryOp;

PowerLossRecord& TheRecord() {
  return Platform().powerLoss;
}

std::string DirectoryOf(const std::string& path) {
  return std::string(SplitPath(path).directory);
}

bool StatPath(const std::string& path, struct stat& status) {
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

Inode InodeOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// The synced length of a file, first met as it is.
std::int64_t& SyncedLength(const struct stat& status) {
  auto [at, added] = TheRecord().synced.try_emplace(InodeOf(status), status.st_size);
  return at->second;
}

std::string SyncedContent(const std::string& path) {
  struct stat status;
  if (!StatPath(path, status)) return "";
  std::string bytes(static_cast<std::size_t>(SyncedLength(status)), '\0');
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  ssize_t got = pread(fd, bytes.data(), bytes.size(), 0);
  close(fd);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

void DropKeptLinks(const std::vector<DirectoryOp>& ops) {
  for (const DirectoryOp& op : ops)
    if (!op.kept.empty()) unlink(op.kept.c_str());
}

}  // namespace

void StartPowerLossRecord() {
  DropKeptLinks(TheRecord().unsynced);
  TheRecord() = PowerLossRecord{};
  TheRecord().active = true;
}

void StopPowerLossRecord() {
  DropKeptLinks(TheRecord().unsynced);
  TheRecord() = PowerLossRecord{};
}

bool PowerLossNameExists(const std::string& path) {
  struct stat status;
  return TheRecord().active && lstat(path.c_str(), &status) == 0;
}

void RecordOpened(const std::string& path, int fd, bool existed) {
  if (!TheRecord().active) return;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
  TheRecord().paths.insert(path);
  std::int64_t& synced = SyncedLength(status);
  if (existed) return;
  synced = 0;
  TheRecord().unsynced.push_back({DirectoryOp::kCreate, DirectoryOf(path), path, "", "", ""});
}

void RecordSynced(int fd) {
  if (!TheRecord().active) return;
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) SyncedLength(status) = status.st_size;
}

void RecordTruncated(int fd, std::int64_t length) {
  if (!TheRecord().active) return;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
  std::int64_t& synced = SyncedLength(status);
  if (synced > length) synced = length;
}

void RecordRename(const std::string& from, const std::string& to) {
  if (!TheRecord().active) return;
  TheRecord().paths.insert(to);
  TheRecord().unsynced.push_back({DirectoryOp::kRename, DirectoryOf(to), from, to, "", ""});
}

// A remove that a power cut undoes gives the name back to the same file (device and inode), as
// a disk does: a second link keeps the file until then.
void RecordRemove(const std::string& path) {
  if (!TheRecord().active) return;
  std::string kept = path + ".power-loss-kept-" + std::to_string(TheRecord().unsynced.size());
  unlink(kept.c_str());
  if (link(path.c_str(), kept.c_str()) != 0) kept.clear();
  TheRecord().unsynced.push_back(
      {DirectoryOp::kRemove, DirectoryOf(path), path, "", SyncedContent(path), kept});
}

void RecordDirectorySynced(const std::string& directory) {
  if (!TheRecord().active) return;
  std::erase_if(TheRecord().unsynced, [&](const DirectoryOp& op) {
    if (op.directory != directory) return false;
    if (!op.kept.empty()) unlink(op.kept.c_str());
    return true;
  });
}

void LoseUnsyncedState() {
  if (!TheRecord().active) return;
  for (auto op = TheRecord().unsynced.rbegin(); op != TheRecord().unsynced.rend(); ++op) {
    switch (op->kind) {
      case DirectoryOp::kCreate:
        unlink(op->path.c_str());
        break;
      case DirectoryOp::kRename:
        rename(op->to.c_str(), op->path.c_str());
        TheRecord().paths.insert(op->path);
        break;
      case DirectoryOp::kRemove: {
        if (!op->kept.empty() && rename(op->kept.c_str(), op->path.c_str()) == 0) {
          TheRecord().paths.insert(op->path);
          break;
        }
        int fd = open(op->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
          WriteAll(fd, op->content);
          close(fd);
        }
        struct stat status;
        if (StatPath(op->path, status)) SyncedLength(status) = status.st_size;
        TheRecord().paths.insert(op->path);
        break;
      }
    }
  }
  DropKeptLinks(TheRecord().unsynced);
  TheRecord().unsynced.clear();
  for (const std::string& path : TheRecord().paths) {
    struct stat status;
    if (!StatPath(path, status)) continue;
    auto synced = TheRecord().synced.find(InodeOf(status));
    if (synced != TheRecord().synced.end() && status.st_size > synced->second)
      truncate(path.c_str(), synced->second);
  }
  StartPowerLossRecord();
}

#else

void StartPowerLossRecord() {}
void StopPowerLossRecord() {}
void LoseUnsyncedState() {}
bool PowerLossNameExists(const std::string&) {
  return false;
}
void RecordOpened(const std::string&, int, bool) {}
void RecordSynced(int) {}
void RecordTruncated(int, std::int64_t) {}
void RecordRename(const std::string&, const std::string&) {}
void RecordRemove(const std::string&) {}
void RecordDirectorySynced(const std::string&) {}

#endif

}  // namespace vintrel
