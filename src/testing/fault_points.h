#pragma once

#include <cstdlib>
#include <vector>

// For the fault loops, which fail a run at each of its operations in turn: the operations to fail.
// The quick suite sets VINTREL_FAULT_SAMPLE and takes a sample (the first and last operations,
// where opening and committing happen, and an even spread between); the slow suite runs every one.

namespace vintrel {

inline bool FaultSampleOnly() {
  const char* sample = std::getenv("VINTREL_FAULT_SAMPLE");
  return sample != nullptr && *sample != '\0';
}

// The operations from `first` to `last`, in order: all of them, or the sample.
inline std::vector<long long> FaultPoints(long long first, long long last) {
  constexpr long long kEnds = 6;      // at each end, every operation
  constexpr long long kBetween = 12;  // spread over the rest
  std::vector<long long> points;
  const long long count = last - first + 1;
  if (!FaultSampleOnly() || count <= 2 * kEnds + kBetween) {
    for (long long nth = first; nth <= last; ++nth) points.push_back(nth);
    return points;
  }
  for (long long nth = first; nth < first + kEnds; ++nth) points.push_back(nth);
  const long long middle = count - 2 * kEnds;
  for (long long i = 0; i < kBetween; ++i)
    points.push_back(first + kEnds + (i * middle + middle / 2) / kBetween);
  for (long long nth = last - kEnds + 1; nth <= last; ++nth) points.push_back(nth);
  return points;
}

}  // namespace vintrel
