#pragma once
// Counted fault switches for the tests of the software back ends: a switch
// set to n makes the next n uses fail. Any thread.
#include <algorithm>
#include <mutex>

template <typename Fault, int N>
class FaultSwitches {
 public:
  void Set(Fault f, int count) {
    std::lock_guard<std::mutex> hold(lock_);
    counts_[static_cast<int>(f)] = count;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    std::fill(std::begin(counts_), std::end(counts_), 0);
  }
  // True (and one use spent) when the switch asks for a failure now.
  bool Take(Fault f) {
    std::lock_guard<std::mutex> hold(lock_);
    int& n = counts_[static_cast<int>(f)];
    if (n <= 0) return false;
    --n;
    return true;
  }

 private:
  std::mutex lock_;
  int counts_[N] = {};
};
