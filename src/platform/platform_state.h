#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/failure_record.h"
#include "platform/file_faults.h"
#include "platform/file_internal.h"
#include "platform/file_layer.h"

// Everything the platform floor keeps from one call to the next, in one record; all else is
// passed. The only other mutable value is the number of a signal that arrived (interrupt.cpp),
// because a signal handler can reach nothing but a global of its own.
//
// Production code reaches it through Platform(); a test starts from a fresh one with
// FreshPlatform() instead of undoing what earlier code left behind, piece by piece.

namespace vintrel {

// The open-file table (file_layer.cpp).
struct FileTable {
  std::array<OpenSlot, kFileSlots> slots;
  // Counts the openings, so that every id is new: a closed one can never name a later file.
  int openings = 0;
  // Called before an operation that may take long, so the screen is on the terminal first.
  std::function<void()> beforeBlocking;
  // How long a report waits for another holder of its file's lock (tests wait less).
  int wholeReportWaitSeconds = 30;
};

// The test hooks of the file layer (file_faults.cpp). Atomic, as threads that read one open
// file share them (vintrel-stats counts so): each operation is counted once, and an armed fault
// goes to exactly one of them.
struct FileFaults {
  std::atomic<long long> operationCount = 0;
  std::atomic<long long> faultAt = 0;  // 0: no fault armed
  std::atomic<int> faultError = 0;
  std::atomic<long long> crashAt = 0;  // 0: no crash armed
  // The fault aimed at one file's operation (AimFileFault): armed while aimedError is not 0, and
  // left unchanged while it is; aimedSeen counts the operations it is aimed at.
  AimedFault aimed;
  std::atomic<long long> aimedSeen = 0;
  std::atomic<int> aimedError = 0;
  FileFaults() = default;
  FileFaults(const FileFaults& other) { *this = other; }
  FileFaults& operator=(const FileFaults& other) {
    operationCount = other.operationCount.load();
    faultAt = other.faultAt.load();
    faultError = other.faultError.load();
    crashAt = other.crashAt.load();
    aimed = other.aimed;
    aimedSeen = other.aimedSeen.load();
    aimedError = other.aimedError.load();
    return *this;
  }
};

// What the diagnostic at the end of a failed run names (failure_record.cpp).
struct FailureNotes {
  FileFailureNote pending;
  bool hasPending = false;
  // The newest notes, oldest overwritten first; a failure path raises only a few.
  std::array<FileFailureNote, 8> recent;
  std::size_t recentCount = 0;
  FileFailureNote held;
  bool isHeld = false;
  PrinterCommandEnd printerCommand;
  std::deque<std::string> reasons;  // made at run time (RaiseFailureSaying)
};

// The day the clock read last, valid from `from` until `until` (clock.cpp).
struct DaySpan {
  std::time_t from = 0;
  std::time_t until = 0;  // empty span: nothing kept yet
  char text[40] = {};
  std::size_t length = 0;
};

// What a power cut would leave, recorded for the tests (power_loss.cpp; empty in a release):
// each file's bytes at its last sync and each directory's entries at its last sync, with links in
// a vault that keep the synced files' inodes.
struct PowerLossRecord {
  using Inode = std::pair<std::uint64_t, std::uint64_t>;
  struct SyncedDirectory {
    std::string path;
    std::map<std::string, Inode> entries;  // its regular files by name
  };
  bool active = false;
  std::string vault;
  std::map<Inode, std::string> vaulted;  // inode -> its link in the vault
  std::map<Inode, std::string> content;  // inode -> its bytes at its last sync
  std::map<Inode, SyncedDirectory> directories;
};

struct PlatformState {
  // The thread the record belongs to; another one keeps failure notes of its own.
  std::thread::id thread = std::this_thread::get_id();
  FileTable files;
  FileFaults faults;
  FailureNotes failures;
  DaySpan today;
  PowerLossRecord powerLoss;
};

inline PlatformState& Platform() {
  static PlatformState state;
  return state;
}

// For tests: closes every file still open, dropping failures, and starts from a fresh state.
inline void FreshPlatform() {
  CloseAllFilesQuietly();
  Platform() = PlatformState{};
}

}  // namespace vintrel
