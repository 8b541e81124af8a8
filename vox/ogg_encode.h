#pragma once
// Test fixtures: a short Ogg Vorbis file made in memory with libvorbisenc.
// Built into the static library vox_testenc for the test programs only.
#include <string>

// `frames` frames of a sine of `hz` at `sampleRate` with `channels` channels
// (1 or 2), encoded at a middle quality. Empty on failure.
std::string EncodeOggSine(int sampleRate, int channels, int frames, double hz);
