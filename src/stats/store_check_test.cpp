/*
 * Tests the store check on small files built record by record, both through CheckStore and through
 * the program's --check option, whose exit status is compared too. The fixture fixes today's date,
 * because the last accepted year depends on it. Most tests start from sound records and change one
 * field, so that a fault can be traced to that field alone. The expected record numbers count from
 * 1 in the order in which the records are written.
 */
#include "stats/store_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "stats/stats_program.h"
#include "testing/stored_record.h"
#include "testing/temp_directory.h"

namespace vintrel {
namespace {

// Neighbouring records need different users or dates: with both equal they would match in every
// byte and count as repeated.
TransferRecord Sound(const char* user, const char* date = "03152021") {
  return StoredRecord("D", user, date, "1405", "A.ZIP", "ZAQ");
}

std::string Bytes(const std::vector<TransferRecord>& records) {
  std::string bytes;
  for (const TransferRecord& record : records) bytes.append(record.bytes.data(), kRecordSize);
  return bytes;
}

// The views point into `arguments`, which is taken by value and so outlives the call.
int RunCheck(std::vector<std::string> arguments) {
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return RunStatsProgram(views);
}

struct CheckFixture : ::testing::Test {
  // With today in 2026 the last board year is 2027, which the dates at the upper edge below rely
  // on.
  CheckFixture() { setenv("VINTREL_TODAY", "12-25-2026", 1); }
  ~CheckFixture() override { unsetenv("VINTREL_TODAY"); }
  TempDirectory directory;
};

TEST_F(CheckFixture, ACleanBaseIsSound) {
  std::vector<TransferRecord> records;
  // The same user three times is no repetition, as the dates differ. 02292024 also shows that a
  // leap day is accepted.
  for (const char* date : {"01011980", "02292024", "12312027"})  // the board's years, both ends
    records.push_back(Sound("AMY", date));
  TransferRecord blankKind = Sound("BOB");
  SetTextField(blankKind, kKindField, " ");
  records.push_back(blankKind);
  WriteWholeFile("TALVEX.DAT", Bytes(records));
  StoreCheck check = CheckStore("TALVEX.DAT");
  EXPECT_TRUE(StoreIsSound(check));
  EXPECT_EQ(check.records, 4u);
  // BOB's record is dated before the one before it: the board's order, no fault.
  EXPECT_EQ(check.datedBeforePrevious.records, std::vector<std::uint64_t>{4});
  EXPECT_EQ(RunCheck({"--check"}), 0);
  EXPECT_EQ(RunCheck({"--check", "--json"}), 0);
  // A file without records has nothing to fault, so its status is 0 as well.
  WriteWholeFile("TALVEX.DAT", "");
  EXPECT_EQ(RunCheck({"--check"}), 0);
}

// Each kind of fault alone in a base of sound records: listed under its kind, by record number,
// and the status is 1.
TEST_F(CheckFixture, EachKindOfFaultIsListed) {
  // CAROL is neither of the names beside the faulty record, so a changed field cannot also make it
  // a repeated one.
  auto with = [](FieldSpan field, const char* text) {
    TransferRecord record = Sound("CAROL");
    SetTextField(record, field, text);
    return record;
  };
  struct Case {
    const char* name;
    std::vector<TransferRecord> faulty;  // placed after two sound records
    std::string tail;                    // bytes after the last whole record
    StoreFault fault;
    std::uint64_t count;
  } cases[] = {
      {"marker", {with(kMarkerField, "ZAP")}, "", kMarkerFault, 1},
      {"zero", {TransferRecord{}, TransferRecord{}}, "", kZeroRecord, 2},
      {"date", {with(kDateField, "02292023")}, "", kInvalidDate, 1},
      {"time", {with(kTimeField, "2400")}, "", kInvalidTime, 1},
      {"early year", {with(kDateField, "12311979")}, "", kOutsideYears, 1},
      {"late year", {with(kDateField, "01012028")}, "", kOutsideYears, 1},
      {"kind", {with(kKindField, "d")}, "", kOddKind, 1},
      {"repeated", {Sound("BOB")}, "", kRepeatedRecord, 1},
      {"partial", {}, std::string(14, 'D'), kPartialRecord, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two sound records come first, so the first faulty one is number 3. DAN follows to show that
    // a fault does not carry over to the next record.
    std::vector<TransferRecord> records = {Sound("AMY"), Sound("BOB")};
    records.insert(records.end(), c.faulty.begin(), c.faulty.end());
    records.push_back(Sound("DAN"));
    WriteWholeFile("TALVEX.DAT", Bytes(records) + c.tail);
    StoreCheck check = CheckStore("TALVEX.DAT");
    for (int fault = 0; fault < kStoreFaults; ++fault) {
      // The other kinds must stay at 0. This matters most for the two zero records: the second
      // equals the first and neither has a marker or a date, yet they count as zero records only.
      EXPECT_EQ(check.faults[fault].count, fault == c.fault ? c.count : 0) << "kind " << fault;
    }
    std::vector<std::uint64_t> expected;
    // Two zero records give 3 and 4. In the partial case AMY, BOB and DAN are the 3 whole records,
    // so the 14 bytes after them are number 4.
    for (std::uint64_t i = 0; i < c.count; ++i)
      expected.push_back(c.faulty.empty() ? 4 : 3 + i);  // the partial one follows DAN
    EXPECT_EQ(check.faults[c.fault].records, expected);
    EXPECT_FALSE(StoreIsSound(check));
    EXPECT_EQ(RunCheck({"--check"}), 1);
    EXPECT_EQ(RunCheck({"--check", "--json"}), 1);
  }
}

// A record dated before the record before it, by date and then time, where both are valid.
TEST_F(CheckFixture, RecordsDatedBeforeTheRecordBefore) {
  // The date also serves as the user name. The two equal records of 01012020 do count as repeated,
  // but this test looks only at the date order.
  auto at = [](const char* date, const char* time) {
    return StoredRecord("D", date, date, time, "A.ZIP", "ZAQ");
  };
  // Each record is compared with the one directly before it, not with the latest date so far. The
  // zero record therefore breaks the chain: 01011999 is not held against 01012020, while 01011998
  // is held against 01011999 and gives 11.
  const std::vector<TransferRecord> records = {
      at("03152021", "1405"), at("03142021", "1405"),  // 2: an earlier date
      at("03142021", "1300"),                          // 3: the same date, an earlier time
      at("03142021", "2400"),                          // no valid time: not compared
      at("03142021", "1200"),                          // nor with one that has none
      at("13012021", "1000"),                          // no valid date
      at("01012020", "1000"),                          // nor after one
      at("01012020", "1000"),                          // the same moment is in order
      TransferRecord{},                                // all zero bytes: no date
      at("01011999", "1000"), at("01011998", "1000"),  // 11
  };
  WriteWholeFile("TALVEX.DAT", Bytes(records));
  StoreCheck check = CheckStore("TALVEX.DAT");
  EXPECT_EQ(check.datedBeforePrevious.count, 3u);
  EXPECT_EQ(check.datedBeforePrevious.records, (std::vector<std::uint64_t>{2, 3, 11}));
  std::string text = StoreCheckText("TALVEX.DAT", check);
  // The 32 columns of the label and the 12 of the count put 13 spaces between the last word and
  // the 3.
  EXPECT_NE(text.find("Dated before the record before             3\n    records 2, 3, 11\n"),
            std::string::npos)
      << text;
  EXPECT_NE(StoreCheckJson("TALVEX.DAT", check)
                .find("\"dated_before_previous\":{\"count\":3,\"records\":[2,3,11]}"),
            std::string::npos);
}

// Only the first 20 of a kind are listed; all are counted.
TEST_F(CheckFixture, TheFirstTwentyOfAKind) {
  std::vector<TransferRecord> records;
  for (int i = 0; i < 30; ++i) {
    TransferRecord record = Sound(("USER " + std::to_string(i)).c_str());
    // Odd values of i are the even record numbers, as i = 1 is record 2. That makes 15 faults,
    // from 2 to 30, which is still below the limit of 20.
    if (i % 2) SetTextField(record, kMarkerField, "   ");
    records.push_back(record);
  }
  WriteWholeFile("TALVEX.DAT", Bytes(records));
  StoreCheck check = CheckStore("TALVEX.DAT");
  const FaultList& markers = check.faults[kMarkerFault];
  EXPECT_EQ(markers.count, 15u);
  // An assertion that stops the test, because front() and back() need a list that is not empty.
  ASSERT_EQ(markers.records.size(), 15u);
  EXPECT_EQ(markers.records.front(), 2u);
  EXPECT_EQ(markers.records.back(), 30u);
  records.insert(records.end(), records.begin(), records.end());
  WriteWholeFile("TALVEX.DAT", Bytes(records));
  check = CheckStore("TALVEX.DAT");
  EXPECT_EQ(check.faults[kMarkerFault].count, 30u);
  // The count goes on to 30 while the list stops at 20, which is what brings the dots into the
  // text below.
  EXPECT_EQ(check.faults[kMarkerFault].records.size(), kListedFaults);
  std::string text = StoreCheckText("TALVEX.DAT", check);
  EXPECT_NE(text.find("records 2, 4, 6,"), std::string::npos) << text;
  EXPECT_NE(text.find(" ...\n"), std::string::npos) << text;
}

TEST_F(CheckFixture, ArgumentsItTakes) {
  // The file exists and is sound, so a status of 2 can come only from the arguments.
  WriteWholeFile("TALVEX.DAT", Bytes({Sound("AMY")}));
  for (std::vector<std::string> bad : {std::vector<std::string>{"--check", "--csv"},
                                       {"--check", "--user", "AMY"},
                                       {"--check", "--html", "page.html"},
                                       {"--check", "--users"},
                                       {"--check", "--top", "3"}})
    EXPECT_EQ(RunCheck(bad), 2) << bad[1];
  // A missing file has its own status, apart from the 1 for a store with faults.
  EXPECT_EQ(RunCheck({"--check", "MISSING.DAT"}), kFileNotFound);
}

}  // namespace
}  // namespace vintrel
