/*
 * Measures rendered sound as single decibel figures. WorstSpurDb windows the samples, transforms
 * them in place and compares the strongest bin outside the guard band with the strongest inside
 * it. LeftLevelDb needs no spectrum and averages the squares of the left samples.
 */
#include "tests/support/spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double kPi = 3.14159265358979323846;

// In-place radix-2 transform; the size is a power of two.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the input into bit-reversed order, which the in-place passes below need; j counts with
  // its bits reversed. For n = 8, index 1 swaps with 4 and 3 with 6, and i < j keeps a pair from
  // being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each pass joins neighbouring transforms of len / 2 points into one of len points.
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

}  // namespace

double WorstSpurDb(const std::vector<float>& samples, int rate, double toneHz, double guardHz) {
  size_t n = 1;
  while (n * 2 <= samples.size()) n *= 2;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) {
    const double x = 2 * kPi * static_cast<double>(i) / static_cast<double>(n - 1);
    const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    a[i] = samples[i] * w;
  }
  Fft(a);
  const double binHz = static_cast<double>(rate) / static_cast<double>(n);
  double tone = 0, spur = 0;
  // Bin 0 is the constant offset, and the upper half mirrors the lower for real input, so both are
  // left out.
  for (size_t k = 1; k < n / 2; ++k) {
    const double mag = std::abs(a[k]);
    if (std::fabs(static_cast<double>(k) * binHz - toneHz) <= guardHz)
      tone = std::max(tone, mag);
    else
      spur = std::max(spur, mag);
  }
  return 20 * std::log10(std::max(spur, 1e-300) / std::max(tone, 1e-300));
}

double LeftLevelDb(const std::vector<float>& stereo, size_t first, size_t count) {
  double sum = 0;
  // Frames past the end of the data add nothing but still count in the average, as silence would.
  // The floor of 1e-30 limits the result to -300 dB.
  for (size_t i = first; i < first + count && 2 * i < stereo.size(); ++i) sum += double{stereo[2 * i]} * stereo[2 * i];
  return 10 * std::log10(std::max(sum / static_cast<double>(count), 1e-30));
}
