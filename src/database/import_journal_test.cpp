#include "database/import_journal.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

ImportJournal Sample() {
  ImportJournal journal;
  // Names and saved bytes may hold anything, also the journal's own separators.
  journal.claimName = "bbs/b:o\nard/DOWNLOAD.$$$";
  journal.claim = {2049, 18446744073709551615ull};
  journal.archiveName = std::string("bbs/b:o\nard/DOWNLOAD.OLD\0x", 26);
  journal.archive = {kNoFile,
                     10,
                     15,
                     std::string("\x1a"
                                 "12:\n",
                                 5),
                     {18446744073709551615ull, 7}};
  journal.database = {
      kNoFile, 186, 200, std::string("p\0\n 9:\r\nzzzzzzz", 14), {2049, 1234567890123ull}};
  return journal;
}

void ExpectSame(const ImportJournal& a, const ImportJournal& b) {
  EXPECT_EQ(a.format, b.format);
  EXPECT_EQ(a.claimName, b.claimName);
  EXPECT_EQ(a.claim, b.claim);
  EXPECT_EQ(a.claimLength, b.claimLength);
  EXPECT_EQ(a.claimHead, b.claimHead);
  EXPECT_EQ(a.archiveName, b.archiveName);
  for (auto [x, y] : {std::pair{a.archive, b.archive}, std::pair{a.database, b.database}}) {
    EXPECT_EQ(x.from, y.from);
    EXPECT_EQ(x.length, y.length);
    EXPECT_EQ(x.tail, y.tail);
    EXPECT_EQ(x.identity, y.identity);
  }
  EXPECT_EQ(a.committed, b.committed);
}

TEST(ImportJournal, ReadsBackWhatWasWritten) {
  ImportJournal read;
  ASSERT_TRUE(DecodeJournal(EncodeJournal(Sample()), read));
  ExpectSame(read, Sample());
  EXPECT_EQ(read.format, kJournalFormat);

  ImportJournal empty;  // a new archive and a new database
  ASSERT_TRUE(DecodeJournal(EncodeJournal(empty), read));
  ExpectSame(read, empty);
}

// The commit record counts only when it is whole: one cut short by a crash is no commit, and
// anything else behind the checksum is no journal.
TEST(ImportJournal, OnlyAWholeCommitRecordCommits) {
  const std::string whole = EncodeJournal(Sample());
  const std::string record = CommitRecord(1234567, 0xfedcba9876543210ull);
  ImportJournal read;
  for (std::size_t size = 0; size < record.size(); ++size) {
    ASSERT_TRUE(DecodeJournal(whole + record.substr(0, size), read)) << size;
    EXPECT_FALSE(read.committed) << size;
  }
  ASSERT_TRUE(DecodeJournal(whole + record, read));
  EXPECT_TRUE(read.committed);
  ExpectSame(read, [] {
    ImportJournal journal = Sample();
    journal.committed = true;
    journal.claimLength = 1234567;
    journal.claimHead = 0xfedcba9876543210ull;
    return journal;
  }());
  EXPECT_FALSE(DecodeJournal(whole + record + record, read));
  EXPECT_FALSE(DecodeJournal(whole + "X", read));
  EXPECT_FALSE(DecodeJournal(whole + "COMMITTED\n", read));  // format 2's record
  for (const char* alien : {"COMMITTED 12x\n", "COMMITTED 12 0123456789abcdef0\n",
                            "COMMITTED 12 0123456789ABCDEF\n", "COMMITTED  0123456789abcdef\n"})
    EXPECT_FALSE(DecodeJournal(whole + alien, read)) << alien;
}

// Journals that the programs before wrote are read as they wrote them: format 2 without the
// claimed log's identity and with a bare commit record, format 1 without any identity and with
// no commit record at all (its import committed by deleting the claimed log).
TEST(ImportJournal, ReadsTheOlderFormats) {
  struct Case {
    int format;
    const char* written;  // the journal's start as that program wrote it
    const char* record;   // its whole commit record, if it had one
  };
  const Case cases[] = {
      {1, "VINTREL IMPORT JOURNAL 1\n24:bbs/b:o\nard/DOWNLOAD.$$$\n26:", nullptr},
      {2, "VINTREL IMPORT JOURNAL 2\n24:bbs/b:o\nard/DOWNLOAD.$$$\n26:", "COMMITTED\n"},
  };
  for (const Case& c : cases) {
    ImportJournal journal = Sample();
    journal.format = c.format;
    journal.claim = {};
    if (c.format == 1) journal.archive.identity = journal.database.identity = {};
    const std::string whole = EncodeJournal(journal);
    ASSERT_TRUE(whole.starts_with(c.written)) << c.format;
    ImportJournal read;
    ASSERT_TRUE(DecodeJournal(whole, read)) << c.format;
    ExpectSame(read, journal);
    if (c.record == nullptr) {
      EXPECT_FALSE(DecodeJournal(whole + "COMMITTED\n", read)) << c.format;
      EXPECT_FALSE(DecodeJournal(whole + CommitRecord(9, 9), read)) << c.format;
    } else {
      ASSERT_TRUE(DecodeJournal(whole + c.record, read)) << c.format;
      EXPECT_TRUE(read.committed) << c.format;
      EXPECT_FALSE(DecodeJournal(whole + CommitRecord(9, 9), read)) << c.format;
    }
  }
  ImportJournal future = Sample();
  future.format = kJournalFormat + 1;
  ImportJournal read;
  EXPECT_FALSE(DecodeJournal(EncodeJournal(future), read));
}

// A kill while the journal is written leaves a part of it: no part may pass for a journal, and
// neither may a journal with any byte changed.
TEST(ImportJournal, EveryCutAndEveryChangedByteIsRejected) {
  const std::string whole = EncodeJournal(Sample());
  ImportJournal read;
  for (std::size_t size = 0; size < whole.size(); ++size)
    EXPECT_FALSE(DecodeJournal(whole.substr(0, size), read)) << size;
  EXPECT_FALSE(DecodeJournal(whole + "\n", read));
  EXPECT_FALSE(DecodeJournal(whole.substr(1), read));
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
  for (FileMark mark : {FileMark{kNoFile, 10, 12, "x", {}}, FileMark{kNoFile, 12, 10, "", {}}}) {
    ImportJournal journal = Sample();
    journal.database = mark;
    EXPECT_FALSE(DecodeJournal(EncodeJournal(journal), read)) << mark.from << " " << mark.length;
  }
}

}  // namespace
}  // namespace vintrel
