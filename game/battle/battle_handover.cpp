/*
 * Finds the hand-over by a run-time cast of the kept stage object; a null pointer stays null.
 */
#include "game/battle/battle_handover.h"

#include "shell/scene.h"

BattleHandover* FindBattleHandover() { return dynamic_cast<BattleHandover*>(g_SceneManager.m_lpStage); }
