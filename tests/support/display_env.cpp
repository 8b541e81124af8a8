/*
 * Saves four environment variables before changing them, then restores each on destruction.
 */
#include "tests/support/display_env.h"

#include <cstdlib>

DisplayEnv::DisplayEnv(const std::string& display) {
  for (const char* name : {"DISPLAY", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "VELLUMTIDE_HEADLESS"}) Save(name);
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("VELLUMTIDE_HEADLESS");
}

DisplayEnv::~DisplayEnv() {
  for (auto& [name, value] : saved_) {
    if (value.second)
      setenv(name.c_str(), value.first.c_str(), 1);
    else
      unsetenv(name.c_str());
  }
}

void DisplayEnv::Save(const char* name) {
  const char* v = std::getenv(name);
  // The flag tells an unset variable from one set to an empty text; both store "" as the value.
  saved_.push_back({name, {v ? v : "", v != nullptr}});
}
