#pragma once
// The host settings of the runtime. The system has no command line; these
// environment variables are read here and nowhere else outside platform/.
#include <string>

// True when VELLUMTIDE_HEADLESS=1, or when there is no display to open a window
// on: no window, no sound card, scripted input, frames kept in memory.
bool PlatformHeadless();
// Tests force the answer (and drop the override with Reset).
void PlatformSetHeadless(bool headless);
void PlatformResetHeadless();

// The value of a host setting, or "" when it is unset.
std::string PlatformSetting(const char* name);

// VELLUMTIDE_SEED=N: true, with N in `seed`, when the game's random numbers
// are to start from N instead of the clock (tests, demos, bug reports). N is
// decimal, 0 to 4294967295; any other value is ignored with a line on stderr.
bool PlatformSeed(unsigned int& seed);
// VELLUMTIDE_FAKE_CLOCK=1, honoured only headless: the process runs on the
// fake clock (clock.h), so a scripted play runs as fast as the machine allows
// and repeats frame for frame.
bool PlatformFakeClock();
// VELLUMTIDE_SHOWCMD=N: the show-window code a launcher passes; SW_SHOWNORMAL
// (1) when unset or not a number.
int PlatformShowCommand();
