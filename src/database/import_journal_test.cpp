#include "database/import_journal.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

ImportJournal Sample() {
  ImportJournal journal;
  // Names and saved bytes may hold anything, also the journal's own separators.
  journal.claimName = "bbs/b:o\nard/DOWNLOAD.$$$";
  journal.archiveName = std::string("bbs/b:o\nard/DOWNLOAD.OLD\0x", 26);
  journal.archive = {kNoFile, 10, 15,
                     std::string("\x1a"
                                 "12:\n",
                                 5)};
  journal.database = {kNoFile, 186, 200, std::string("p\0\n 9:\r\nzzzzzzz", 14)};
  return journal;
}

void ExpectSame(const ImportJournal& a, const ImportJournal& b) {
  EXPECT_EQ(a.claimName, b.claimName);
  EXPECT_EQ(a.archiveName, b.archiveName);
  for (auto [x, y] : {std::pair{a.archive, b.archive}, std::pair{a.database, b.database}}) {
    EXPECT_EQ(x.from, y.from);
    EXPECT_EQ(x.length, y.length);
    EXPECT_EQ(x.tail, y.tail);
  }
}

TEST(ImportJournal, ReadsBackWhatWasWritten) {
  ImportJournal read;
  ASSERT_TRUE(DecodeJournal(EncodeJournal(Sample()), read));
  ExpectSame(read, Sample());

  ImportJournal empty;  // a new archive and a new database
  ASSERT_TRUE(DecodeJournal(EncodeJournal(empty), read));
  ExpectSame(read, empty);
}

// A kill while the journal is written leaves a part of it: no part may pass for a journal, and
// neither may a journal with any byte changed.
TEST(ImportJournal, EveryCutAndEveryChangedByteIsRejected) {
  const std::string whole = EncodeJournal(Sample());
  ImportJournal read;
  for (std::size_t size = 0; size < whole.size(); ++size)
    EXPECT_FALSE(DecodeJournal(whole.substr(0, size), read)) << size;
  EXPECT_FALSE(DecodeJournal(whole + "\n", read));
  for (std::size_t at = 0; at < whole.size(); ++at) {
    std::string changed = whole;
    changed[at] ^= 0x01;
    EXPECT_FALSE(DecodeJournal(changed, read)) << at;
  }
}

// Marks whose numbers do not fit their saved bytes are no journal of an import, even with a
// matching checksum.
TEST(ImportJournal, InconsistentMarksAreRejected) {
  ImportJournal read;
  for (FileMark mark : {FileMark{kNoFile, 10, 12, "x"}, FileMark{kNoFile, 12, 10, ""}}) {
    ImportJournal journal = Sample();
    journal.database = mark;
    EXPECT_FALSE(DecodeJournal(EncodeJournal(journal), read)) << mark.from << " " << mark.length;
  }
}

}  // namespace
}  // namespace vintrel
