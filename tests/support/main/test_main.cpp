// The main of every test program: tests are headless whatever the machine has
// (a display, a sound card). A test that exercises the SDL window gets SDL's
// dummy video driver rather than a window on the developer's screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/host.h"

int main(int argc, char** argv) {
  PlatformSetHeadless(true);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
