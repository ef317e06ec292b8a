/*
 * Throws the given code as a Failure, so control never returns to the caller.
 */
#include "console/failure.h"

namespace vintrel {

void RaiseFailure(int code) {
  throw Failure{code};
}

}  // namespace vintrel
