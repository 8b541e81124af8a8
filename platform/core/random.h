#pragma once
// The game's pseudo-random numbers: the classic linear congruential generator
// (state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF), so that one
// seed plays the same game on every machine. One state for the process, locked;
// any thread may draw.

constexpr int GAME_RAND_MAX = 32767;

// 0..GAME_RAND_MAX.
int GameRand();
void GameSRand(unsigned int seed);
