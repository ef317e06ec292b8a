/*
 * One file-local hook: setting it again replaces it, and an empty function removes it.
 */
#include "platform/before_blocking.h"

namespace vintrel {

namespace {

std::function<void()> beforeBlocking;

}  // namespace

void SetBeforeBlocking(std::function<void()> hook) {
  beforeBlocking = std::move(hook);
}

void BeforeBlocking() {
  if (beforeBlocking) beforeBlocking();
}

}  // namespace vintrel
