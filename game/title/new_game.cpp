#include "data/event_data.h"
#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/system_data.h"
#include "data/worldmap_data.h"
#include "game/stage/event_commands.h"
#include "game/title/title_scene.h"

namespace {
// The progress and party of a fresh game. Only what a new game changes is set:
// the title runs once per run, so everything else (clear flags, variables, the
// fallen list, shop goods, facing) is still as constructed. Were the title ever
// entered again, this would have to reset those as well.
void ResetForNewGame() {
  for (FriendData& slot : g_Party) slot = FreePartySlot();
  GameProgress& p = g_GameProgress;
  p.m_nMoney = 0;
  p.m_nScoutPoint = 1;
  p.m_Items.resize(g_ItemTable.size());
  p.m_nWorldX = g_WorldMapData.m_nStartX;
  p.m_nWorldY = g_WorldMapData.m_nStartY;
  p.m_nCycle = 0;
  p.InitHireList();
  p.SetBgmNames(g_SystemData.m_strBgm);
  p.m_nDifficulty = g_SystemData.m_nDifficultyStart;
}
}  // namespace

void NewGame() {
  ResetForNewGame();
  RunImmediateCommands(g_StartEvent.m_Pages.at(0));
}
