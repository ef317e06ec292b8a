#pragma once

// For tests of what a power cut leaves: the file layer records, for every file it touches, the
// length at its last sync, and the creates, renames and removes in each directory since that
// directory's last sync. LoseUnsyncedState then does to the files what a power cut would do to
// what never reached the disk: it undoes those directory operations (latest first) and cuts each
// file back to its synced length. Bytes overwritten in place are not put back: a disk may keep
// them or not, and the program never relies on either. Compiled in only where the tests are
// built; elsewhere these do nothing.

namespace vintrel {

// Forgets what was recorded and starts recording; files met from now on that were not written
// since count as synced as they are.
void StartPowerLossRecord();
void StopPowerLossRecord();
// As after a power cut now. The program's open files must have been closed first.
void LoseUnsyncedState();

}  // namespace vintrel
