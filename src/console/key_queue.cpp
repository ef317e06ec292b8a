/*
 * Hands out queued keys one at a time, refilling from the reader only when the queue is empty.
 */
#include "console/key_queue.h"

namespace vintrel {

std::string NextQueuedKey(KeyQueue& queue, bool wait, std::chrono::steady_clock::time_point now,
                          const KeyReader& read) {
  if (queue.keys.empty() && (wait || now - queue.lastRead >= kPollInterval)) {
    // Set even if the read brings nothing, so fruitless polls are spaced too.
    queue.lastRead = now;
    read(queue.keys, wait);
  }
  if (queue.keys.empty()) return "";
  std::string key = std::move(queue.keys.front());
  queue.keys.pop_front();
  return key;
}

}  // namespace vintrel
