#pragma once
// Points the process, and the children it starts, at a private X server for
// the life of the object: DISPLAY set, SDL's x11 driver (the test main sets the
// dummy one), no Wayland display and no VELLUMTIDE_HEADLESS. Everything comes
// back as it was afterwards.
#include <string>
#include <utility>
#include <vector>

class DisplayEnv {
 public:
  explicit DisplayEnv(const std::string& display);
  ~DisplayEnv();
  DisplayEnv(const DisplayEnv&) = delete;
  DisplayEnv& operator=(const DisplayEnv&) = delete;

 private:
  void Save(const char* name);
  std::vector<std::pair<std::string, std::pair<std::string, bool>>> saved_;
};
