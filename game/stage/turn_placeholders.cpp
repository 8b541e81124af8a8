// Do-nothing bodies for the stage's turns, events and ranges until their own
// files exist: each goes from here when its real body lands.
#include "game/stage/stage_scene.h"

int StageScene::RunEvents(CharaData*, int) { return m_nResult; }
int StageScene::ActionEndEvent(CharaData* unit) {
  if (unit) unit->m_bActed = 1;
  return 0;
}
int StageScene::TurnStartEvent(int) { return 0; }
int StageScene::TurnEndEvent(int) { return 0; }
void StageScene::LinkHeldEvents() {}
int StageScene::GetSpecialCmdName(CharaData*, char*, int) { return 0; }
EventPage* StageScene::FirstActivePage(Event*) { return nullptr; }

void StageScene::StateStart() {}
void StageScene::StateTurnBack() {}
void StageScene::StateCursor() {}
void StageScene::StateMove() {}
void StageScene::StateSpecialCmd() {}
void StageScene::StateAttackTarget() {}
void StageScene::StateActionEnd() {}
void StageScene::StateSysMenu() {}
void StageScene::StateSearch() {}
void StageScene::StateTurnEnd() {}
void StageScene::StateBeforeBattle() {}
void StageScene::BuildUnitCommands(CharaData*) {}

void StageScene::StateEnemyTurn() {}
void StageScene::StateEnemyAI() {}
void StageScene::StateClear() {}
void StageScene::StateGameOver() {}
