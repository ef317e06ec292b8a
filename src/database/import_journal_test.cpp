#include "database/import_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_layer.h"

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
  ASSERT_EQ(DecodeJournal(EncodeJournal(Sample()), read), JournalRead::kWhole);
  ExpectSame(read, Sample());

  ImportJournal empty;  // a new archive and a new database
  ASSERT_EQ(DecodeJournal(EncodeJournal(empty), read), JournalRead::kWhole);
  ExpectSame(read, empty);
}

// The marks and the commit record are read apart: whole marks are acted on whatever follows
// them, and only a whole commit record commits. A record cut short, shown as NUL bytes after a
// power cut, doubled or anything else is no commit (the files then go back).
TEST(ImportJournal, OnlyAWholeCommitRecordCommits) {
  const std::string whole = EncodeJournal(Sample());
  const std::string record = CommitRecord(1234567, 0xfedcba9876543210ull);
  ImportJournal read;
  ASSERT_EQ(DecodeJournal(whole + record, read), JournalRead::kWhole);
  ExpectSame(read, [] {
    ImportJournal journal = Sample();
    journal.committed = true;
    journal.claimLength = 1234567;
    journal.claimHead = 0xfedcba9876543210ull;
    return journal;
  }());
  std::vector<std::string> noCommits;
  for (std::size_t size = 0; size < record.size(); ++size) {
    noCommits.push_back(record.substr(0, size));
    noCommits.push_back(record.substr(0, size) + std::string(record.size() - size, '\0'));
  }
  for (const char* other :
       {"X", "COMMITTED\n", "COMMITTED 12x\n", "COMMITTED 12 0123456789abcdef0\n",
        "COMMITTED 12 0123456789ABCDEF\n", "COMMITTED  0123456789abcdef\n"})
    noCommits.push_back(other);
  noCommits.push_back(record + record);
  noCommits.push_back(record + '\0');
  for (const std::string& behind : noCommits) {
    read = ImportJournal{};
    ASSERT_EQ(DecodeJournal(whole + behind, read), JournalRead::kWhole) << behind;
    EXPECT_FALSE(read.committed) << behind;
    EXPECT_EQ(read.database.tail, Sample().database.tail) << behind;
  }
}

// The formats of the builds before are not read: such a journal is told apart from one cut short,
// so that it is refused rather than dropped.
TEST(ImportJournal, OtherFormatsAreToldApart) {
  ImportJournal read;
  for (const char* start : {"VINTREL IMPORT JOURNAL 1\n24:bbs/DOWNLOAD.$$$\n",
                            "VINTREL IMPORT JOURNAL 2\n", "VINTREL IMPORT JOURNAL 4\n2049 7 3:x\n"})
    EXPECT_EQ(DecodeJournal(start, read), JournalRead::kOtherFormat) << start;
  for (const std::string& start : {std::string(), std::string("VINTREL IMPORT JOURNAL "),
                                   std::string("VINTREL IMPORT JOURNAL 3"),
                                   std::string("VINTREL IMPORT JOURNAL 1"), std::string(40, '\0')})
    EXPECT_EQ(DecodeJournal(start, read), JournalRead::kCutShort) << start;
}

// A kill or a power cut while the journal is written leaves a part of it, with or without NUL
// bytes for what did not reach the disk: no part of the marks may pass for whole ones, and
// neither may marks with any byte changed.
TEST(ImportJournal, MarksCutShortOrChangedAreNotWhole) {
  const std::string whole = EncodeJournal(Sample());
  ImportJournal read;
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_EQ(DecodeJournal(whole.substr(0, size), read), JournalRead::kCutShort) << size;
    const std::string nulls = whole.substr(0, size) + std::string(whole.size() - size, '\0');
    EXPECT_EQ(DecodeJournal(nulls, read), JournalRead::kCutShort) << size;
  }
  EXPECT_EQ(DecodeJournal(whole.substr(1), read), JournalRead::kCutShort);
  for (std::size_t at = 0; at < whole.size(); ++at) {
    std::string changed = whole;
    changed[at] ^= 0x01;
    EXPECT_NE(DecodeJournal(changed, read), JournalRead::kWhole) << at;
  }
}

// Marks whose numbers do not fit their saved bytes are no journal of an import, even with a
// matching checksum.
TEST(ImportJournal, InconsistentMarksAreNotWhole) {
  ImportJournal read;
  for (FileMark mark : {FileMark{kNoFile, 10, 12, "x", {}}, FileMark{kNoFile, 12, 10, "", {}}}) {
    ImportJournal journal = Sample();
    journal.database = mark;
    EXPECT_EQ(DecodeJournal(EncodeJournal(journal), read), JournalRead::kCutShort)
        << mark.from << " " << mark.length;
  }
}

}  // namespace
}  // namespace vintrel
