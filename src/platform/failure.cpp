#include "platform/failure.h"

#include "platform/failure_record.h"

namespace vintrel {

void RaiseFailure(int code) {
  BindFailureNote(code);
  throw Failure{code};
}

void RaiseFailure(int code, const char* reason) {
  throw Failure{code, reason};
}

}  // namespace vintrel
