#pragma once
// The one way a random integer is drawn from a list of intervals, shared by
// ranges and by compiled formulas so that both consume the generator alike.
#include <cstdint>
#include <limits>
#include <vector>

#include "formula/SharedRandom.h"
#include "support/Real.h"

namespace interval_draw {
// Sizes are counted in 128 bits so that no range, however wide, wraps.
using Size128 = unsigned __int128;

inline Size128 IntervalSize(int64_t low, int64_t high) {
  return static_cast<Size128>(static_cast<__int128>(high) - low) + 1;
}

inline int64_t ClampCount(Size128 n) {
  const Size128 limit = static_cast<Size128>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(n > limit ? limit : n);
}
} // namespace interval_draw

// Lays the Count intervals Low(i) .. High(i) end to end and draws twice: the
// first draw picks the interval by size, the second the value inside it.
// 0 and no draw when Count is 0. A count that does not fit the generator is
// passed at its limit, so every draw stays within the range.
template <class LowAt, class HighAt>
int64_t DrawWholeFromIntervals(int32_t Count, LowAt Low, HighAt High, RandomGenerator& Random) {
  using namespace interval_draw;
  if (Count <= 0) {
    return 0;
  }
  Size128 total = 0;
  for (int32_t i = 0; i < Count; ++i) {
    total += IntervalSize(Low(i), High(i));
  }
  const Size128 r = static_cast<Size128>(Random.Random(ClampCount(total), [&] {
    // A hook branches on the interval picked: where each one starts.
    DrawClasses classes;
    if (Random.Hooked() != nullptr) {
      thread_local std::vector<int64_t> starts;
      starts.clear();
      Size128 start = 0;
      for (int32_t i = 0; i < Count && start < 0xFFFFFFFFu; ++i) {
        starts.push_back(static_cast<int64_t>(start));
        start += IntervalSize(Low(i), High(i));
      }
      classes = {starts.data(), static_cast<int32_t>(starts.size())};
    }
    return classes;
  }()));
  int32_t chosen = Count - 1;
  Size128 start = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const Size128 size = IntervalSize(Low(i), High(i));
    if (r < start + size) {
      chosen = i;
      break;
    }
    start += size;
  }
  const int64_t d = Random.Random(ClampCount(IntervalSize(Low(chosen), High(chosen))));
  return Low(chosen) + d;
}

// The same draw as a formula value.
template <class LowAt, class HighAt>
Real DrawFromIntervals(int32_t Count, LowAt Low, HighAt High, RandomGenerator& Random) {
  return static_cast<Real>(DrawWholeFromIntervals(Count, Low, High, Random));
}
