#pragma once

#include "database/transfer_record.h"
#include "stats/name_keys.h"
#include "stats/stored_date.h"

// The selection every output is made from. A record whose date is not valid has no place between
// two dates, so a --from or --to leaves it out.

namespace vintrel {

struct RecordFilter {
  bool byDate = false;
  int fromOrder = 0;       // DateOrder; 0 = no lower bound
  int toOrder = 99999999;  // no upper bound
  bool byUser = false;
  UserKey user{};
  bool byFile = false;
  FileKey file{};
  char kind = 0;                // 'U', 'D', or 0 for both and the records of neither kind
  bool matchesNothing = false;  // a name longer than its field
};

inline bool PassesFilter(const RecordFilter& filter, const TransferRecord& record) {
  if (filter.matchesNothing) return false;
  if (filter.kind != 0 && record.bytes[kKindField.offset] != filter.kind) return false;
  if (filter.byFile) {
    FileKey key;
    MakeFileKey(record, key);
    if (key != filter.file) return false;
  }
  if (filter.byUser) {
    UserKey key;
    MakeUserKey(record, key);
    if (key != filter.user) return false;
  }
  if (filter.byDate) {
    CalendarDate date;
    if (!ParseStoredDate(Field(record, kDateField), date)) return false;
    int order = DateOrder(date);
    if (order < filter.fromOrder || order > filter.toOrder) return false;
  }
  return true;
}

inline bool FilterSelectsAll(const RecordFilter& filter) {
  return !filter.matchesNothing && filter.kind == 0 && !filter.byFile && !filter.byUser &&
         !filter.byDate;
}

}  // namespace vintrel
