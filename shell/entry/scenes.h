#pragma once
// What the frames run on: the makers of the five scenes and the frame
// services of the real drawing, input and cursor layers. Start-up puts both in
// place before the game thread starts.
#include "shell/frame_services.h"

// Fills every entry of g_SceneCreate that is still empty with its scene's
// maker. An entry filled before start-up keeps its maker (tests run stand-in
// scenes this way).
void FillSceneMakers();
// The table start-up installs in g_FrameServices.
FrameServices RuntimeFrameServices();
