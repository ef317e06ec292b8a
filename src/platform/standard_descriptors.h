#pragma once

// A program started with descriptor 0, 1 or 2 closed would get its first data file as that
// descriptor, and then write the screen into the database or read the database as keys.

namespace vintrel {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called before any file is
// opened. Returns 0, or the FailureCode when /dev/null cannot be opened.
int OpenClosedStandardDescriptors();

}  // namespace vintrel
