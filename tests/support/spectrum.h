#pragma once
// Spectra of rendered sound, for tests of rate conversion and synthesis.
#include <cstddef>
#include <vector>

// The strongest component of `samples` (mono, at `rate`) farther than
// `guardHz` from `toneHz`, in dB relative to the component at `toneHz`. The
// samples are windowed (4-term Blackman-Harris, side lobes near -92 dB), so
// only a real spur or noise shows above about -90 dB.
double WorstSpurDb(const std::vector<float>& samples, int rate, double toneHz, double guardHz = 300.0);

// The RMS level, in dB of full scale (a full-scale sine is about -3 dB), of
// frames [first, first + count) of the left channel of interleaved `stereo`.
double LeftLevelDb(const std::vector<float>& stereo, size_t first, size_t count);
