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
  std::string_view key;  // NormalisedName
  bool operator()(const char* record) const {
    return record[kKindField.offset] == kKind &&
           UserNameMatches(RecordField(record, kUserNameField), key);
  }
};

// TodayText is asked on every record, so a run that crosses midnight tests the rest of the
// records against the new date.
struct TransferOfToday {
  TodaySource today;
  bool operator()(const char* record) {
    return DateIsToday(RecordField(record, kDateField), AskToday(today));
  }
};

struct TransferOfMonth {
  std::string_view month;
  bool operator()(const char* record) const {
    return DateInMonth(RecordField(record, kDateField), month);
  }
};

struct NamedTransfer {
  std::string_view key;  // FileNameKey
  bool operator()(const char* record) const {
    return FileNameMatches(RecordField(record, kFileNameField), key);
  }
};

// The date is tested first: TodayText is asked on every record.
struct NamedTransferOfToday {
  TransferOfToday date;
  NamedTransfer name;
  bool operator()(const char* record) { return date(record) && name(record); }
};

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
      scan(TransferOfUser<'U'>{run.matchKey});
      return;
    case RecordTest::kDownloadOfUser:
      scan(TransferOfUser<'D'>{run.matchKey});
      return;
    case RecordTest::kOfToday:
      scan(TransferOfToday{TodaySourceOf(console)});
      return;
    case RecordTest::kOfMonth:
      scan(TransferOfMonth{run.selectedMonth});
      return;
    case RecordTest::kNamedOfToday:
      scan(NamedTransferOfToday{{TodaySourceOf(console)}, {run.matchKey}});
      return;
    case RecordTest::kNamedOfMonth:
      scan(NamedTransferOfMonth{{run.selectedMonth}, {run.matchKey}});
      return;
    case RecordTest::kNamed:
      scan(NamedTransfer{run.matchKey});
      return;
  }
}

}  // namespace vintrel
