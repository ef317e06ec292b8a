#include "database/import_locks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "database/import_journal.h"
#include "database/transfer_database.h"
#include "database/transfer_record.h"
#include "platform/file_io.h"
#include "platform/platform_state.h"
#include "testing/temp_directory.h"

// The length a report reads to. Under a lock file it may trust, the database's length as it is
// (a record cut short at rest is the file's own); without one, a journal seen means an import
// may be writing, and the length is cut down to whole records.

namespace vintrel {
namespace {

constexpr std::int64_t kWhole = 2 * static_cast<std::int64_t>(kRecordSize);
constexpr std::int64_t kCut = kWhole + 31;

TEST(LengthBetweenImports, WholeRecordsUnlessNoImportCanBeWriting) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::int64_t length;
  };
  const Case cases[] = {
      {"no lock file, no journal", [] {}, kCut},
      {"no lock file, a journal", [] { WriteWholeFile(kJournalName, "marks"); }, kWhole},
      {"a lock file of ours, a journal",
       [] {
         WriteWholeFile(kLockFileName, "");
         chmod(kLockFileName, 0600);
         WriteWholeFile(kJournalName, "marks");
       },
       kCut},
      {"a lock file others may open, a journal",
       [] {
         WriteWholeFile(kLockFileName, "");
         chmod(kLockFileName, 0644);
         WriteWholeFile(kJournalName, "marks");
       },
       kWhole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    FreshPlatform();
    WriteWholeFile(kDatabaseName, std::string(static_cast<std::size_t>(kCut), 'r'));
    c.prepare();
    const FileId database = OpenFile(kDatabaseName, OpenMode::kRead);
    EXPECT_EQ(LengthBetweenImports(database), c.length);
    CloseFile(database);
  }
  FreshPlatform();
}

}  // namespace
}  // namespace vintrel
