#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A new TALVEX.DAT made from the boards' archives: every archived line, archive after archive in
// the order given, as the record the import made of it. Never over a database that is there: it
// is written under another name, synced and renamed into place, so that the name stands for the
// whole database or for nothing.

namespace vintrel {

// The name the new database is written under until it is whole.
inline constexpr const char* kRebuildName = "TALVEX.NEW";

// The reasons of the refusals (75) when a database or an import's journal is in the directory.
extern const char* const kDatabaseThere;
extern const char* const kJournalThere;

struct RebuildRun {
  std::string into = ".";  // the directory of the new TALVEX.DAT
  std::vector<std::string> archives;
  // Called now and then with the lines read so far.
  std::function<void(std::uint64_t lines)> progress;
};

// The records written.
std::uint64_t RebuildDatabase(const RebuildRun& run);

// `name` in the directory `directory`.
std::string InDirectory(const std::string& directory, const char* name);

}  // namespace vintrel
