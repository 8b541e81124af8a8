#pragma once
// The game's pseudo-random numbers: the classic linear congruential generator
// (state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF), so that one
// seed plays the same game on every machine. One state for the process, locked;
// any thread may draw.
#include <vector>

constexpr int GAME_RAND_MAX = 32767;

// 0..GAME_RAND_MAX.
int GameRand();
void GameSRand(unsigned int seed);

// --- tests only ---
// The draws from now on return `values` in order, as they stand, instead of
// the generator's numbers, so that a test fixes each draw of a rule. A draw
// that finds the queue empty falls back to the generator and is remembered as
// a fault. Starting a queue sets the draw count to 0.
void GameRandQueue(std::vector<int> values);
// Ends the queue (the generator takes over again). True when every queued
// value was drawn and no draw found the queue empty.
bool GameRandQueueEnd();
// The draws since the last GameSRand or GameRandQueue.
long GameRandDrawCount();
