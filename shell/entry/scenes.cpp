#include "shell/entry/scenes.h"

#include "shell/scene.h"

void FillSceneMakers() {
  const SceneCreateFn makers[SCENE_COUNT] = {};
  for (int i = 0; i < SCENE_COUNT; ++i)
    if (!g_SceneCreate[i]) g_SceneCreate[i] = makers[i];
}

FrameServices RuntimeFrameServices() { return g_FrameServices; }
