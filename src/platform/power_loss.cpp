/*
 * Simulates a power cut in the current directory tree by remembering what was synced and putting
 * it back on request. A start takes a snapshot of the tree, the Record functions update it as
 * files are opened and synced, and LoseUnsyncedState changes the disk to match it and starts
 * again. Files are known by device and inode, not by name, so their bytes are still found after a
 * rename. Hard links in a temporary vault keep removed files within reach. Without
 * VINTREL_POWER_LOSS_RECORD nothing is recorded, and NamesOf returns the plain link count.
 */
#include "platform/power_loss.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_internal.h"
#include "platform/platform_state.h"

namespace vintrel {

#ifdef VINTREL_POWER_LOSS_RECORD

namespace {

using Inode = PowerLossRecord::Inode;

using SyncedDirectory = PowerLossRecord::SyncedDirectory;

PowerLossRecord& TheRecord() {
  return Platform().powerLoss;
}

// An inode number is unique only within its device, so both make up the key.
Inode InodeOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  for (off_t at = 0;;) {
    // pread leaves the descriptor's own offset alone; the callers' files are in use while they are
    // recorded.
    ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

std::string ReadPath(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOFOLLOW refuses a symbolic link.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return "";
  std::string bytes = ReadAll(fd);
  close(fd);
  return bytes;
}

void WritePath(const std::string& path, const std::string& bytes) {
  // Truncates instead of replacing the file, so the inode and its link in the vault stay the same.
  // Without O_CREAT, a name that is not there is not made.
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

// The regular files of a directory, by name (links, FIFOs and subdirectories are not the
// program's to lose).
std::map<std::string, Inode> RegularFiles(const std::string& directory) {
  std::map<std::string, Inode> files;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return files;
  while (dirent* entry = readdir(listing)) {
    const std::string path = directory + "/" + entry->d_name;
    struct stat status;
    if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
      files[entry->d_name] = InodeOf(status);
  }
  closedir(listing);
  return files;
}

// Keeps the file's inode alive in the vault, so that an undone remove gives the name back to the
// same file, as a disk does.
void Vault(const std::string& path, const Inode& inode) {
  // The link also keeps the inode number from being reused for a new file, which would otherwise
  // inherit the old one's recorded bytes. Links are named by the count so far, which is unique
  // because entries are not erased singly. Where linking fails, as across file systems, the inode
  // is left out of the vault.
  PowerLossRecord& record = TheRecord();
  if (record.vaulted.count(inode) != 0) return;
  std::string link = record.vault + "/" + std::to_string(record.vaulted.size());
  if (::link(path.c_str(), link.c_str()) == 0) record.vaulted[inode] = link;
}

// Replaces the directory's entries but keeps bytes already recorded, because syncing a directory
// does not sync its files. A file synced as "a" and since grown to "ab" is still recorded as "a".
void SnapshotDirectory(const std::string& path) {
  PowerLossRecord& record = TheRecord();
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
  SyncedDirectory& synced = record.directories[InodeOf(status)];
  synced.path = path;
  synced.entries = RegularFiles(path);
  for (const auto& [name, inode] : synced.entries) {
    const std::string file = path + "/" + name;
    Vault(file, inode);
    // Met for the first time: as it is.
    if (record.content.count(inode) == 0) record.content[inode] = ReadPath(file);
  }
}

void SnapshotTree() {
  // The iterator below does not yield its own starting directory.
  SnapshotDirectory(".");
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(".", ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) SnapshotDirectory(it->path());
  }
}

void DropVault() {
  PowerLossRecord& record = TheRecord();
  if (!record.vault.empty()) std::filesystem::remove_all(record.vault);
}

// With "abc" synced and "abcdefg" now, four bytes were appended: kDropped gives "abc", kKeptInPart
// "abcde", kNulBytes "abc" and four NULs. A file that is no longer than before gets its synced
// bytes back whole.
std::string AfterTheCut(const std::string& synced, const std::string& now, PowerLossTail tail) {
  if (now.size() <= synced.size()) return synced;
  const std::size_t appended = now.size() - synced.size();
  switch (tail) {
    case PowerLossTail::kDropped:
      return synced;
    case PowerLossTail::kKeptInPart:
      return synced + now.substr(synced.size(), appended / 2);
    case PowerLossTail::kNulBytes:
      return synced + std::string(appended, '\0');
  }
  return synced;
}

}  // namespace

void StartPowerLossRecord() {
  PowerLossRecord& record = TheRecord();
  // Must come before the reset, which forgets where the vault is.
  DropVault();
  record = PowerLossRecord{};
  std::string pattern = (std::filesystem::temp_directory_path() / "vintrel-vault-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  record.vault = pattern;
  record.active = true;
  // Comes last, as the snapshot puts its links into the new vault.
  SnapshotTree();
}

void StopPowerLossRecord() {
  PowerLossRecord& record = TheRecord();
  DropVault();
  record = PowerLossRecord{};
}

bool PowerLossNameExists(const std::string& path) {
  PowerLossRecord& record = TheRecord();
  struct stat status;
  return record.active && lstat(path.c_str(), &status) == 0;
}

// Takes the vault's link off the count, so that a file with one name of its own reads 1 and not 2.
nlink_t NamesOf(const struct stat& status) {
  const bool vaulted = TheRecord().vaulted.count(InodeOf(status)) != 0;
  return vaulted && status.st_nlink > 0 ? status.st_nlink - 1 : status.st_nlink;
}

void RecordOpened(const std::string&, int fd, bool existed) {
  PowerLossRecord& record = TheRecord();
  if (!record.active) return;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
  // A new file has nothing on the disk yet; one met for the first time is taken as it is.
  if (record.content.count(InodeOf(status)) == 0)
    record.content[InodeOf(status)] = existed ? ReadAll(fd) : "";
}

// Records bytes only. A new file's name is still lost in a cut until its directory is synced as
// well.
void RecordSynced(int fd) {
  PowerLossRecord& record = TheRecord();
  if (!record.active) return;
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
    record.content[InodeOf(status)] = ReadAll(fd);
}

void RecordDirectorySynced(const std::string& directory) {
  PowerLossRecord& record = TheRecord();
  if (!record.active) return;
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) return;
  auto synced = record.directories.find(InodeOf(status));
  // Looked up by inode, so the spelling of the path does not matter; a directory not in the record
  // is ignored. The stored paths are relative to the directory where recording started, so that
  // must still be the current one.
  if (synced != record.directories.end()) SnapshotDirectory(synced->second.path);
}

void LoseUnsyncedState(PowerLossTail tail) {
  PowerLossRecord& record = TheRecord();
  if (!record.active) return;
  for (const auto& [inode, synced] : record.directories) {
    const auto now = RegularFiles(synced.path);
    // First the names that are new or lead to another file go, since link fails on a name that
    // exists. If a.tmp was renamed over a.txt and the directory not synced, a.txt is unlinked here
    // and linked to its old inode in the next loop.
    for (const auto& [name, was] : now) {
      auto kept = synced.entries.find(name);
      if (kept == synced.entries.end() || kept->second != was)
        unlink((synced.path + "/" + name).c_str());
    }
    for (const auto& [name, was] : synced.entries) {
      auto there = now.find(name);
      if (there != now.end() && there->second == was) continue;
      auto link = record.vaulted.find(was);
      if (link != record.vaulted.end())
        ::link(link->second.c_str(), (synced.path + "/" + name).c_str());
    }
    // Bytes come after names: only now does each restored name lead to the inode whose bytes were
    // recorded.
    for (const auto& [name, was] : synced.entries) {
      const std::string path = synced.path + "/" + name;
      auto bytes = record.content.find(was);
      if (bytes == record.content.end()) continue;
      const std::string now = ReadPath(path);
      const std::string after = AfterTheCut(bytes->second, now, tail);
      if (after != now) WritePath(path, after);
    }
  }
  // The vault's links were needed until here; this drops them and takes what is left on the disk
  // as synced.
  StartPowerLossRecord();
}

#else

void StartPowerLossRecord() {}
void StopPowerLossRecord() {}
void LoseUnsyncedState(PowerLossTail) {}
bool PowerLossNameExists(const std::string&) {
  return false;
}
void RecordOpened(const std::string&, int, bool) {}
void RecordSynced(int) {}
void RecordDirectorySynced(const std::string&) {}
nlink_t NamesOf(const struct stat& status) {
  return status.st_nlink;
}

#endif

}  // namespace vintrel
