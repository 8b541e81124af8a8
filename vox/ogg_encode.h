#pragma once
// Short Ogg Vorbis files made in memory with libvorbisenc, for the test
// fixtures and the sample game's music. Built into the static library
// vox_testenc; the runtime itself never encodes.
#include <cstdint>
#include <string>
#include <vector>

// Interleaved samples in -1..1 (`channels` of them per frame, 1 or 2 channels),
// encoded at a middle quality. Empty on failure.
std::string EncodeOggPcm(int sampleRate, int channels, const std::vector<float>& samples);

// `frames` frames of a sine of `hz` at `sampleRate` with `channels` channels
// (1 or 2), encoded at a middle quality. Empty on failure.
std::string EncodeOggSine(int sampleRate, int channels, int frames, double hz);

// `ogg` with the sample rate of its identification header set to `rate` (the
// page's checksum made right again), for streams no encoder writes.
std::string WithOggRate(std::string ogg, uint32_t rate);
