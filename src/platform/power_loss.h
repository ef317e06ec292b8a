#pragma once

// For tests of what a power cut leaves, on the strictest disk the program must survive: every
// file is as at its last sync (bytes overwritten in place and a cut with ftruncate are undone
// until then), and every directory holds the entries of its last sync. What was appended since a
// file's last sync comes back in one of three ways (PowerLossTail). Compiled in only where the
// tests are built; elsewhere these do nothing.
//
// The record covers the current directory and every directory below it: StartPowerLossRecord
// takes them all as synced as they are.

namespace vintrel {

// What a power cut leaves of the bytes appended to a file since its last sync.
enum class PowerLossTail {
  kDropped,     // nothing
  kKeptInPart,  // their first half
  kNulBytes,    // as many NUL bytes (a file system that had the length but not the data)
};

// Forgets what was recorded and starts recording: the files and directories below the current
// directory count as synced as they are.
void StartPowerLossRecord();
void StopPowerLossRecord();
// As after a power cut now; then recording starts again from the state it left. The program's
// open files must have been closed first.
void LoseUnsyncedState(PowerLossTail tail = PowerLossTail::kDropped);

}  // namespace vintrel
