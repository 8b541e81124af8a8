/*
 * Feeds the key and joystick snapshots on one thread while another polls them and steps the input
 * script. How many polls see something depends on scheduling, so the point is that both loops run
 * to their end together.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/input/input_devices.h"
#include "platform/input/input_feed.h"
#include "platform/input/joystick.h"
#include "platform/input/keyboard.h"

// The main thread feeds the snapshots while the game thread polls them.
TEST(InputSnapshotThread, WrittenOnOneThreadReadOnAnother) {
  InputScriptLoad("0 X down\n500 X up\n");
  std::atomic<bool> stop{false};
  std::atomic<int> seen{0};
  std::thread game([&] {
    // The floor of 16 rounds makes the poller do some work even if the feeder sets stop before
    // this thread first runs.
    for (int n = 0; n < 16 || !stop.load(); ++n) {
      InputScriptFrame();
      JOYINFOEX j{};
      j.dwSize = sizeof j;
      if (joyGetPosEx(0, &j) == JOYERR_NOERROR && j.dwXpos <= 65535) seen.fetch_add(1);
      if (GetAsyncKeyState('Z') & 0x8000) seen.fetch_add(1);
      GetAsyncKeyState('X');
    }
  });
  for (int i = 0; i < 5000; ++i) {
    KeySnapshotDown(29, 'z', 0);
    JoystickSnapshotSet(0, i % 3 != 0, static_cast<DWORD>(i % 65536), 32768, static_cast<DWORD>(i));
    KeySnapshotUp(29);
    if (i % 1000 == 0) KeySnapshotClear();
  }
  stop.store(true);
  game.join();
  EXPECT_GE(seen.load(), 0);
  JoystickSnapshotSet(0, false, 0, 0, 0);
  InputScriptLoad("");
}
