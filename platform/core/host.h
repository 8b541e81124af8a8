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
