/*
 * Makes one pass over a store's records and tallies, per kind, what is wrong with them. CheckStore
 * sets the range of years, then hands each block of the scan to CheckRecords. The record count,
 * the previous record and the verdict on its date live in StoreCheck, so the blocks must come in
 * file order but may be of any size. Bytes left after the last whole record are noted once the
 * scan has ended.
 */
#include "stats/store_check.h"

#include <cstring>

#include "stats/database_reader.h"
#include "stats/stored_date.h"

namespace vintrel {

namespace {

void Note(StoreCheck& check, StoreFault fault, std::uint64_t record) {
  FaultList& list = check.faults[fault];
  if (list.records.size() < kListedFaults) list.records.push_back(record);
  // Counted even when the list is full, so 30 faults give a count of 30 but 20 numbers.
  ++list.count;
}

bool AllZero(const TransferRecord& record) {
  for (char byte : record.bytes)
    if (byte != 0) return false;
  return true;
}

// kInvalidDate, kOutsideYears or kStoreFaults for a sound date, and the date's DateOrder (0 when
// not valid). Records mostly repeat the date before them, so the verdict is kept with the date's
// bytes.
int DateFault(StoreCheck& check, const TransferRecord& record, int& order) {
  std::uint64_t stored;
  std::memcpy(&stored, record.bytes.data() + kDateField.offset, sizeof stored);
  // The verdict is tested first because previousDate starts at 0 without a date having been seen.
  // The order comes from previousOrder, which CheckRecords sets after this returns, so the two
  // must be kept in step.
  if (check.previousDateFault >= 0 && stored == check.previousDate) {
    order = check.previousOrder;
    return check.previousDateFault;
  }
  CalendarDate date;
  int fault = kStoreFaults;
  order = 0;
  if (!ParseStoredDate(Field(record, kDateField), date)) {
    fault = kInvalidDate;
  } else {
    order = DateOrder(date);
    if (date.year < check.firstYear || date.year > check.lastYear) fault = kOutsideYears;
  }
  check.previousDate = stored;
  check.previousDateFault = fault;
  return fault;
}

// Whether a record of `order` and `minute` is dated before the record before it.
bool DatedBefore(int order, int minute, int previousOrder, int previousMinute) {
  if (order == 0 || previousOrder == 0) return false;
  if (order != previousOrder) return order < previousOrder;
  // On one date, 1300 after 1405 is 780 < 845 and so dated before; equal minutes are in order.
  return minute >= 0 && previousMinute >= 0 && minute < previousMinute;
}

void NoteOrder(StoreCheck& check, std::uint64_t number) {
  FaultList& list = check.datedBeforePrevious;
  if (list.records.size() < kListedFaults) list.records.push_back(number);
  ++list.count;
}

}  // namespace

void CheckRecords(StoreCheck& check, const TransferRecord* records, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const TransferRecord& record = records[i];
    // check.records grows only after the loop, so here it counts the earlier blocks: after 1000
    // records the next block starts at 1001.
    std::uint64_t number = check.records + i + 1;
    bool repeated = check.havePrevious &&
                    std::memcmp(record.bytes.data(), check.previous.bytes.data(), kRecordSize) == 0;
    check.previous = record;
    check.havePrevious = true;
    if (AllZero(record)) {
      Note(check, kZeroRecord, number);
      check.previousOrder = 0;  // no date to be in order with
      // The kept verdict must go together with the order. Otherwise a record with the date that
      // stood before the zero one would match the kept bytes and take the order 0.
      check.previousDateFault = -1;
      continue;
    }
    if (repeated) Note(check, kRepeatedRecord, number);
    if (std::memcmp(record.bytes.data() + kMarkerField.offset, "ZAQ", 3) != 0)
      Note(check, kMarkerFault, number);
    int before = check.previousOrder;
    int order = 0;
    int dateFault = DateFault(check, record, order);
    if (dateFault != kStoreFaults) Note(check, static_cast<StoreFault>(dateFault), number);
    int minute = StoredMinute(Field(record, kTimeField));
    if (minute < 0) Note(check, kInvalidTime, number);
    if (DatedBefore(order, minute, before, check.previousMinute)) NoteOrder(check, number);
    check.previousOrder = order;
    check.previousMinute = minute;
    char kind = record.bytes[kKindField.offset];
    if (kind != 'U' && kind != 'D' && kind != ' ') Note(check, kOddKind, number);
  }
  check.records += count;
}

StoreCheck CheckStore(const std::string& path) {
  StoreCheck check;
  check.firstYear = kFirstBoardYear;
  check.lastYear = LastBoardYear();
  std::uint64_t records = 0;
  check.partialBytes = ScanDatabaseBlocks(
      path, records,
      [&](const TransferRecord* block, std::size_t count) { CheckRecords(check, block, count); },
      &check.lengthChange);
  // With 3 whole records and 14 bytes over, the fault is listed as record 4.
  if (check.partialBytes > 0) Note(check, kPartialRecord, check.records + 1);
  return check;
}

bool StoreIsSound(const StoreCheck& check) {
  for (const FaultList& list : check.faults)
    if (list.count > 0) return false;
  return true;
}

}  // namespace vintrel
