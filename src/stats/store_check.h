#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "database/transfer_record.h"
#include "stats/stats_summary.h"

// The store's health: one pass over every record of TALVEX.DAT that lists, by record number,
// what no import of a board's log writes. The pass is in store_check.cpp, its text and JSON in
// store_check_output.cpp.

namespace vintrel {

enum StoreFault {
  kMarkerFault,     // the last three bytes are not "ZAQ"
  kZeroRecord,      // all 62 bytes zero (listed under this kind only)
  kInvalidDate,     // not a date MMDDYYYY
  kInvalidTime,     // not a time HHMM from 0000 to 2359
  kOutsideYears,    // a valid date outside the board's years
  kOddKind,         // a kind other than U, D or blank
  kRepeatedRecord,  // every byte equal to the record before
  kPartialRecord,   // bytes after the last whole record
  kStoreFaults,
};

inline constexpr std::size_t kListedFaults = 20;

struct FaultList {
  std::uint64_t count = 0;
  std::vector<std::uint64_t> records;  // the first kListedFaults record numbers, from 1
};

struct StoreCheck {
  std::uint64_t records = 0;  // whole records
  std::uint64_t partialBytes = 0;
  LengthChange lengthChange;
  int firstYear = 0;  // the board's years
  int lastYear = 0;
  std::array<FaultList, kStoreFaults> faults;
  // Not a fault, the board's order: records dated before the record before them (both with a
  // valid date; the times count where both are valid). A board rebuilt from several logs, or
  // restored, or whose clock was wrong for a while, has them.
  FaultList datedBeforePrevious;
  // State of the pass.
  TransferRecord previous;
  bool havePrevious = false;
  std::uint64_t previousDate = 0;  // the stored bytes of the last date checked, and its verdict
  int previousDateFault = -1;      // -1: none checked yet; kStoreFaults: sound
  int previousOrder = 0;           // its DateOrder, 0 when not valid
  int previousMinute = -1;         // the time of the record before, -1 when not valid
};

// Checks `count` records that follow those checked before.
void CheckRecords(StoreCheck& check, const TransferRecord* records, std::size_t count);

// The whole file at `path`.
StoreCheck CheckStore(const std::string& path);

// No fault of any kind; records out of date order are none.
bool StoreIsSound(const StoreCheck& check);

std::string StoreCheckText(const std::string& database, const StoreCheck& check);
std::string StoreCheckJson(const std::string& database, const StoreCheck& check);

}  // namespace vintrel
