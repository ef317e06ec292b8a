#pragma once

#include "platform/failure.h"

// For tests: what the error trap would receive.

namespace vintrel {

// The FailureCode that `action` raises, or 0 when it raises none.
template <typename Action>
int FailureOf(Action action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.code;
  }
  return 0;
}

// The Failure that `action` raises (code 0 when none).
template <typename Action>
Failure WholeFailureOf(Action action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure;
  }
  return Failure{0};
}

}  // namespace vintrel
