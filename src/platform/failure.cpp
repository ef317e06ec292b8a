/*
 * Throws a Failure, first binding the pending file note to its code, except where just a code and
 * a reason are given.
 */
#include "platform/failure.h"

#include <utility>

#include "platform/failure_record.h"

namespace vintrel {

void RaiseFailure(int code) {
  BindFailureNote(code);
  throw Failure{code};
}

void RaiseFailureOn(int code, std::string subject, const char* reason) {
  BindFailureNote(code);
  throw Failure{code, reason, std::move(subject)};
}

void RaiseFailure(int code, const char* reason) {
  throw Failure{code, reason};
}

}  // namespace vintrel
