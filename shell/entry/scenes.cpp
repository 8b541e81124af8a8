/*
 * Supplies start-up with the real scene makers and frame services, the latter built around
 * SystemIniTestMode.
 */
#include "shell/entry/scenes.h"

#include "game/battle/battle_scene.h"
#include "game/camp/camp_scene.h"
#include "game/frame_services_game.h"
#include "game/stage/stage_scene.h"
#include "game/title/title_scene.h"
#include "game/worldmap/worldmap_scene.h"
#include "shell/scene.h"
#include "shell/system_ini.h"

void FillSceneMakers() {
  // In SCENETYPE order.
  const SceneCreateFn makers[SCENE_COUNT] = {CreateTitleScene, CreateCampScene, CreateWorldMapScene, CreateStageScene,
                                             CreateBattleScene};
  // Filled entries are skipped, so calling this again changes nothing.
  for (int i = 0; i < SCENE_COUNT; ++i)
    if (!g_SceneCreate[i]) g_SceneCreate[i] = makers[i];
}

FrameServices RuntimeFrameServices() { return GameFrameServices(SystemIniTestMode); }
