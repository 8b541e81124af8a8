#pragma once
// The two conversions of floating-point results to integers that the game
// rules use.
#include <climits>
#include <cmath>

// Truncation toward zero. A value outside the int range saturates and NaN gives
// 0, where a plain conversion would be undefined.
inline int TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

// a x b / 100 in floating point, rounded half away from zero (2.5 -> 3,
// -2.5 -> -3).
inline int PercentOf(int a, int b) { return TruncToInt(std::round(static_cast<double>(a) * b / 100.0)); }
