#pragma once
// The real layers behind g_FrameServices: the drawing device, the frame
// timing, the input of player 0, the back buffer and the menu cursor. Start-up
// assigns the table before the game thread starts; tests of whole scenes use
// the same one.
#include "shell/frame_services.h"

// `testMode` reads the TestMode setting (1 draws the frame rate); null reads 0.
FrameServices GameFrameServices(int (*testMode)());
