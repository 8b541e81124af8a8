// Placement, the conditions window and map use, until their files land.
#include "game/stage/stage_scene.h"

// Gives each of these StageScene methods an empty or refusing body. The state methods read no
// input and never change the state or step, so a state run through them does not end by itself,
// and they draw nothing. The checks and actions return 0 or false, which callers take as a
// refusal: no cell accepts a unit, and no skill or item is usable.
void StageScene::StatePlaceMenu() {}
void StageScene::StatePlace() {}
void StageScene::StateSwap() {}
void StageScene::StateRemove() {}
void StageScene::StateViewMap() {}
int StageScene::PlaceUnit(CharaData*, int, int) { return 0; }
int StageScene::TakeOffGrid(CharaData*) { return 0; }
bool StageScene::IsPlaceCell(int, int) const { return false; }
void StageScene::StateViewCond() {}
void StageScene::FillConditionRows() {}
void StageScene::DrawConditions() {}
void StageScene::StateSkill() {}
void StageScene::StateItem() {}
void StageScene::StateItemList() {}
int StageScene::CanUseSkillOnMap(const CharaData*, const LearnedSkill&) const { return 0; }
int StageScene::CanSkillTarget(const CharaData*, const CharaData*, const LearnedSkill&) const { return 0; }
int StageScene::UseSkillOnMap(CharaData*, CharaData*, const LearnedSkill&) { return 0; }
int StageScene::CanUseItemOnMap(const CharaData*, const ItemStack&) const { return 0; }
int StageScene::CanItemTarget(const CharaData*, const CharaData*, const ItemStack&) const { return 0; }
int StageScene::UseItemOnMap(CharaData*, CharaData*, const ItemStack&) { return 0; }
int StageScene::ApplyMapHeal(CharaData*, int, int, int, int, int) { return 0; }
