// Do-nothing bodies for the stage's turns, events and ranges until their own
// files exist: each goes from here when its real body lands.
#include "game/stage/stage_scene.h"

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
