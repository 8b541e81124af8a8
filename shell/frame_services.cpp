/*
 * Builds a table whose entries do nothing, so that g_FrameServices can be called before InitGame
 * replaces it. FrameLimiter and DDFlip answer true, so a loop neither waits nor sees a lost
 * device.
 */
#include "shell/frame_services.h"

FrameServices DefaultFrameServices() {
  FrameServices s{};
  s.BackEnd = [] { return static_cast<int>(BACKEND_NONE); };
  s.FrameLimiter = [](unsigned) { return true; };
  s.TimeMark = []() -> DWORD { return 0; };
  s.CountFPS = [](int) { return 0; };
  s.DDFlip = [](int) { return true; };
  s.DDRestore = [] {};
  s.DDPresentWindow = [](bool) {};
  s.DDPresentFullScreen = [](bool) {};
  s.PrintFPS = [](int) {};
  s.PollInput = [] {};
  s.InputRepeatTrigger = [](int) {};
  s.FillBackBuffer = [](DWORD) {};
  s.ClearCursorStack = [] {};
  s.TestMode = [] { return 0; };
  return s;
}

FrameServices g_FrameServices = DefaultFrameServices();
