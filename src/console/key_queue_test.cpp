#include "console/key_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vintrel {
namespace {

using Clock = std::chrono::steady_clock;

// A terminal whose keys have all been typed ahead, and a clock that a test moves by hand.
struct TypedAhead {
  std::deque<std::string> typed;
  int reads = 0;
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
  KeyQueue queue;

  KeyReader Reader() {
    return [this](std::deque<std::string>& keys, bool) {
      ++reads;
      while (!typed.empty()) {
        keys.push_back(typed.front());
        typed.pop_front();
      }
    };
  }
  std::string Poll() { return NextQueuedKey(queue, false, now, Reader()); }
  std::string Read() { return NextQueuedKey(queue, true, now, Reader()); }
};

// A listing polls before each record and, after a key, waits for the key that resumes it.
std::vector<std::string> ListingWithPauses(TypedAhead& terminal, int records) {
  std::vector<std::string> seen;
  for (int record = 0; record < records; ++record) {
    std::string key = terminal.Poll();
    if (key.empty()) continue;
    seen.push_back("pause " + key);
    seen.push_back("resume " + terminal.Read());
  }
  return seen;
}

TEST(KeyQueue, TypedAheadKeysActAsIfEachCameOnItsOwnPass) {
  TypedAhead terminal;
  terminal.typed = {"x", "y", "z", "w", "9", "q"};
  // The clock does not move: every poll after the first is within the poll interval.
  EXPECT_EQ(ListingWithPauses(terminal, 4),
            (std::vector<std::string>{"pause x", "resume y", "pause z", "resume w", "pause 9",
                                      "resume q"}));
  EXPECT_EQ(terminal.reads, 1) << "one read brought all six keys";
}

TEST(KeyQueue, APollReadsTheTerminalAtMostOncePerInterval) {
  TypedAhead terminal;
  EXPECT_EQ(terminal.Poll(), "");
  terminal.typed = {"a"};
  EXPECT_EQ(terminal.Poll(), "") << "within the interval the terminal is not asked";
  EXPECT_EQ(terminal.reads, 1);
  terminal.now += kPollInterval;
  EXPECT_EQ(terminal.Poll(), "a");
  EXPECT_EQ(terminal.reads, 2);
}

TEST(KeyQueue, AWaitAlwaysReadsWhenNothingIsQueued) {
  TypedAhead terminal;
  EXPECT_EQ(terminal.Poll(), "");
  terminal.typed = {"b", "c"};
  EXPECT_EQ(terminal.Read(), "b");
  EXPECT_EQ(terminal.Poll(), "c") << "taken from the queue without a read";
  EXPECT_EQ(terminal.reads, 2);
}

}  // namespace
}  // namespace vintrel
