// Frame timing: the frame mark, the frame counter and the two pacing rules.
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "platform/core/clock.h"

namespace {

struct Timing {
  DWORD mark = 0;
  DWORD elapsed = 1;
  bool fpsStarted = false;
  DWORD fpsStart = 0;
  int fpsCount = 0;
  int fpsLast = 0;
  bool limiterStarted = false;
  DWORD limiterDue = 0;
  bool waitStarted = false;
  DWORD waitBase = 0;
  unsigned waitFrame = 0;
  // The optional frame-rate display: two rings of 16 samples.
  DWORD ringTime[16] = {};
  DWORD ringFps[16] = {};
  int ringPos = 0;
  DWORD aveTime = 0, aveFps = 0;
};

Timing g_timing;

}  // namespace

DWORD TimeMark() {
  g_timing.mark = timeGetTime();
  return g_timing.mark;
}

DWORD TimeElapsed(int bUpdate) {
  if (bUpdate) g_timing.elapsed = timeGetTime() - g_timing.mark;
  return g_timing.elapsed;
}

int CountFPS(int bCount) {
  Timing& t = g_timing;
  const DWORD now = timeGetTime();
  if (!t.fpsStarted) {
    t.fpsStarted = true;
    t.fpsStart = now;
  }
  if (!bCount) return t.fpsLast;
  if (TimeReached(now, t.fpsStart + 1000)) {
    t.fpsStart = now;
    t.fpsLast = t.fpsCount;
    t.fpsCount = 0;
    return t.fpsLast;
  }
  ++t.fpsCount;
  return t.fpsLast;
}

bool FrameLimiter(unsigned nFps) {
  Timing& t = g_timing;
  const DWORD now = timeGetTime();
  if (!t.limiterStarted) {
    t.limiterStarted = true;
    t.limiterDue = now;
  }
  if (nFps == 0) return true;
  if (!TimeReached(now, t.limiterDue)) return false;
  t.limiterDue = now + 1000 / nFps;
  return true;
}

bool DDWaitFrame(unsigned nFps, int bShowFPS, SD* lpFontSheet) {
  if (!lpDTCon || nFps == 0) return true;
  Timing& t = g_timing;
  const DWORD now = timeGetTime();
  if (!t.waitStarted) {
    t.waitStarted = true;
    t.waitBase = now;
    t.waitFrame = 0;
  }
  const double period = 1000.0 / nFps;
  const double since = static_cast<double>(static_cast<int32_t>(now - t.waitBase));
  const double due = t.waitFrame * period;
  if (since < due) return false;
  if (since - due > period) {
    // More than one frame behind: start counting again from now.
    t.waitBase = now;
    t.waitFrame = 1;
  } else if (++t.waitFrame >= nFps) {
    // Frame nFps of a second is frame 0 of the next: the base moves by a
    // whole second, so the frames stay evenly spaced.
    t.waitFrame = 0;
    t.waitBase += 1000;
  }
  if (bShowFPS && lpFontSheet) {
    t.ringTime[t.ringPos] = TimeElapsed(0);
    t.ringFps[t.ringPos] = static_cast<DWORD>(CountFPS(0));
    if (++t.ringPos == 16) {
      DWORD st = 0, sf = 0;
      for (int i = 0; i < 16; ++i) {
        st += t.ringTime[i];
        sf += t.ringFps[i];
      }
      t.aveTime = st / 16;
      t.aveFps = sf / 16;
      t.ringPos = 0;
    }
    DDPrintf(&g_BackBuffer, 0, 16, 8, 16, lpFontSheet, "FPS-Ave %u(%u)\ndwTime_OneSec %u\nnFrameCt_OneSec %u", t.aveFps,
             t.aveTime, t.waitBase, t.waitFrame);
  }
  return true;
}

void DDResetFrameTiming() { g_timing = Timing(); }
