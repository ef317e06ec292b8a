#pragma once

#include <string_view>

#include "console/console.h"
#include "database/name_rule.h"
#include "database/transfer_record.h"
#include "reports/record_match.h"
#include "reports/report_style.h"

// Each report's record test as a small value called on the 62 bytes of a record where they lie in
// the read block. The frame picks the test once per scan and runs a scan loop made for it, so the
// test is inlined into the loop instead of called through a pointer for every record.

namespace vintrel {

inline std::string_view RecordField(const char* record, FieldSpan span) {
  return std::string_view(record + span.offset, span.width);
}

template <char kKind>
struct TransferOfUser {
  FieldKey<kUserNameField.width> key;  // of the NormalisedName
  std::uint64_t firstWord = WordAt(key.bytes.data());
  bool operator()(const char* record) const {
    // The kind and the name's first word in one test: a branch on the kind alone would go either
    // way at random, record after record; this one almost never goes the other way.
    const bool kindAndStart = (record[kKindField.offset] == kKind) &
                              (UpperLettersOf(WordAt(record + kUserNameField.offset)) == firstWord);
    return kindAndStart && UserFieldMatches(record + kUserNameField.offset, key);
  }
};

// A run that crosses midnight tests the rest of the records against the new date. The system's
// date is read once per block of records (NewBlock): a block takes well under a millisecond, and
// a read per record cost a third of the scan. Any other date hook (a test's) is asked per record.
struct TransferOfToday {
  TodaySource today;
  StoredDate day;  // the system's date, as read for this block, in the stored form
  void NewBlock() {
    if (today.system != nullptr) day = StoredDateOf(TodayView(*today.system));
  }
  bool operator()(const char* record) {
    if (today.system != nullptr) return DateIsStored(record + kDateField.offset, day);
    return DateIsToday(RecordField(record, kDateField), AskToday(today));
  }
};

struct TransferOfMonth {
  StoredMonth month;
  bool operator()(const char* record) const {
    return MonthIsStored(record + kDateField.offset, month);
  }
};

struct NamedTransfer {
  std::string_view key;  // FileNameKey
  FieldKey<kFileNameField.width> fieldKey = FieldKeyOf<kFileNameField.width>(key);
  bool operator()(const char* record) const {
    return FileFieldMatches(record + kFileNameField.offset, fieldKey, key);
  }
};

// The date is tested first: a test's date hook is asked on every record.
struct NamedTransferOfToday {
  TransferOfToday date;
  NamedTransfer name;
  void NewBlock() { date.NewBlock(); }
  bool operator()(const char* record) { return date(record) && name(record); }
};

// Before the records of a block are tested: a test that reads the clock reads it here.
template <typename Test>
void StartBlock(Test& test) {
  if constexpr (requires { test.NewBlock(); }) test.NewBlock();
}

struct NamedTransferOfMonth {
  TransferOfMonth date;
  NamedTransfer name;
  bool operator()(const char* record) const { return date(record) && name(record); }
};

// Calls scan(test) with the test of the run's kind.
template <typename Scan>
void WithRecordTest(RecordTest kind, Console& console, const ReportRun& run, Scan&& scan) {
  switch (kind) {
    case RecordTest::kUploadOfUser:
      scan(TransferOfUser<'U'>{FieldKeyOf<kUserNameField.width>(run.matchKey)});
      return;
    case RecordTest::kDownloadOfUser:
      scan(TransferOfUser<'D'>{FieldKeyOf<kUserNameField.width>(run.matchKey)});
      return;
    case RecordTest::kOfToday:
      scan(TransferOfToday{TodaySourceOf(console), {}});
      return;
    case RecordTest::kOfMonth:
      scan(TransferOfMonth{StoredMonthOf(run.selectedMonth)});
      return;
    case RecordTest::kNamedOfToday:
      scan(NamedTransferOfToday{{TodaySourceOf(console), {}}, {run.matchKey}});
      return;
    case RecordTest::kNamedOfMonth:
      scan(NamedTransferOfMonth{{StoredMonthOf(run.selectedMonth)}, {run.matchKey}});
      return;
    case RecordTest::kNamed:
      scan(NamedTransfer{run.matchKey});
      return;
  }
}

}  // namespace vintrel
