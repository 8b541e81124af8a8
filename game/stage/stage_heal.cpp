// Healing skills and medicine used on the map (the player's skill and item
// commands, and the enemies' healing), and the system menu's inventory view.
#include <algorithm>
#include <cmath>

#include "data/game_progress.h"
#include "game/battle/battle_formula.h"
#include "game/party_grid.h"
#include "game/scene_sound.h"
#include "game/stage/stage_scene.h"
#include "media/draw/device.h"
#include "shell/helpers.h"

namespace {
// Carries out healing on the map and runs the skill, item and inventory screens. In the first two,
// a list step picks a row, ChooseUseRow stores it and opens the target step, and UseTargetStep
// calls back into UseSkillOnMap or UseItemOnMap. These repeat the user and target checks before
// they spend anything, then hand the amounts to ApplyMapHeal. The steps share the cursor stack:
// choosing a row adds a level for the map cursor, and cancelling returns to the list level.
const InputState& Input() { return g_Input.at(0); }

// The none record (id 0) or an id outside the table is no skill or item.
const SkillData* RealSkill(const LearnedSkill& learned) {
  const int id = learned.m_nSkill;
  return id > 0 && id < g_SkillTable.count() ? &g_SkillTable[id] : nullptr;
}
const ItemData* RealItem(const ItemStack& stack) {
  const int id = stack.m_nItem;
  return id > 0 && id < g_ItemTable.count() ? &g_ItemTable[id] : nullptr;
}

// Side 0 heals a target that is no enemy, side 1 one that is no friend.
bool SideFits(int side, const CharaData* target) {
  if (side == 0) return !target->m_bEnemy;
  if (side == 1) return target->m_bEnemy != 0;
  // Any other side fits nobody, so such a skill or item finds no target here.
  return false;
}

// Something to restore: HP below its maximum for an HP amount, or SP for an SP amount.
bool WouldRestore(const CharaData* target, int hp, int sp) {
  // One stat is enough: with HP 50/50 and SP 3/10, amounts of 30 HP and 5 SP pass, while 30 HP and
  // 0 SP do not.
  const ParamBlock& h = target->m_Param[STAT_HP];
  const ParamBlock& s = target->m_Param[STAT_SP];
  return (hp > 0 && h.m_nNow < h.m_nBase) || (sp > 0 && s.m_nNow < s.m_nBase);
}

// The target check and the actual use both take the amount from here, so they agree on whether a
// skill heals HP at all.
int SkillHeal(const CharaData* user, const SkillData& skill) {
  return CalcHealAmount(user->m_Param[STAT_MAGIC].m_nNow, skill.m_nPower, skill.m_nValue[STAT_HP]);
}

// A medicine's amount: points, or with the percent flag that percent of the
// target's maximum, rounded half away from zero.
int ItemAmount(const ItemData& item, int stat, const CharaData* target) {
  const int amount = item.m_nValue[stat];
  if (!item.m_bPercent) return amount;
  // A 12 percent medicine on a maximum of 55 gives 6.6, so 7 points; without the flag it gives 12
  // points whatever the maximum.
  return static_cast<int>(std::round(static_cast<double>(target->m_Param[stat].m_nBase * amount) * 0.01));
}
}  // namespace

int StageScene::CanUseSkillOnMap(const CharaData* user, const LearnedSkill& learned) const {
  const SkillData* skill = RealSkill(learned);
  // SP equal to the cost is enough. A null user or a skill without the heal effect gives 0.
  return user && skill && skill->m_nEffectType == SKILLEFFECT_HEAL && user->m_Param[STAT_SP].m_nNow >= skill->m_nCost;
}

int StageScene::CanSkillTarget(const CharaData* target, const CharaData* user, const LearnedSkill& learned) const {
  const SkillData* skill = RealSkill(learned);
  if (!skill || !user || !IsActiveOnMap(target)) return 0;
  if (!SideFits(skill->GetTargetSide(user->m_bEnemy), target)) return 0;
  // The test for missing HP or SP applies to healing alone; other effects need only an active
  // target on the right side.
  if (skill->m_nEffectType != SKILLEFFECT_HEAL) return 1;
  return WouldRestore(target, SkillHeal(user, *skill), skill->m_nValue[STAT_SP]);
}

int StageScene::UseSkillOnMap(CharaData* target, CharaData* user, const LearnedSkill& learned) {
  // Both checks come before the cost, so a refused use leaves the SP untouched. A return of 1
  // means the skill was spent, not that it hit.
  if (!CanUseSkillOnMap(user, learned) || !CanSkillTarget(target, user, learned)) return 0;
  const SkillData& skill = *RealSkill(learned);
  ParamBlock& sp = user->m_Param[STAT_SP];
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  sp.m_nNow = std::clamp(sp.m_nNow - skill.m_nCost, 0, std::max(0, sp.m_nBase));
  // A skill hit value of 0 means the user's weapon decides the hit chance, not that the skill must
  // miss.
  const int hit = skill.m_nHit != 0 ? skill.m_nHit : user->GetWeaponHit();
  ApplyMapHeal(target, SkillHeal(user, skill), skill.m_nValue[STAT_SP], hit, skill.m_nCritical, skill.m_nElement);
  return 1;
}

// The user is not looked at: being a medicine is all that counts.
int StageScene::CanUseItemOnMap(const CharaData*, const ItemStack& stack) const {
  const ItemData* item = RealItem(stack);
  return item && item->m_nKind == ITEMKIND_MEDICINE;
}

int StageScene::CanItemTarget(const CharaData* target, const CharaData* user, const ItemStack& stack) const {
  const ItemData* item = RealItem(stack);
  if (!item || !user || !IsActiveOnMap(target)) return 0;
  if (!SideFits(item->GetTargetSide(user->m_bEnemy), target)) return 0;
  if (item->m_nKind != ITEMKIND_MEDICINE) return 1;
  return WouldRestore(target, item->m_nValue[STAT_HP], item->m_nValue[STAT_SP]);
}

int StageScene::UseItemOnMap(CharaData* target, CharaData* user, const ItemStack& stack) {
  if (!CanUseItemOnMap(user, stack) || !CanItemTarget(target, user, stack)) return 0;
  // The stack may be the inventory's own and empty itself below.
  const int id = stack.m_nItem;
  // This refers to the item table and not to the stack, so it stays usable after AddItem changes
  // the inventory.
  const ItemData& item = g_ItemTable[id];
  g_GameProgress.AddItem(id, -1);
  ApplyMapHeal(target, ItemAmount(item, STAT_HP, target), ItemAmount(item, STAT_SP, target), item.m_nHit,
               item.m_nCritical, item.m_nElement);
  return 1;
}

// The order matters: the hit roll first, then the element rate, then the critical doubling, and
// the limits last. With HP 5/40 and 30 points at an unchanged rate, a critical makes 60, and 65 is
// cut to 40. A miss returns 0 and changes nothing.
int StageScene::ApplyMapHeal(CharaData* target, int hp, int sp, int hit, int critical, int element) {
  if (!RandPercent(hit)) return 0;
  hp = ElementRate(target->m_nClass, hp, element);
  sp = ElementRate(target->m_nClass, sp, element);
  if (RandPercent(critical)) hp *= 2;
  ParamBlock& h = target->m_Param[STAT_HP];
  ParamBlock& s = target->m_Param[STAT_SP];
  // The lower limit is 1 for HP but 0 for SP, so a negative amount could not bring a unit to 0 HP
  // here.
  h.m_nNow = std::clamp(h.m_nNow + hp, 1, std::max(1, h.m_nBase));
  s.m_nNow = std::clamp(s.m_nNow + sp, 0, std::max(0, s.m_nBase));
  return 1;
}

// Cursor and list top get the same row, so the list opens with that entry as its first visible
// line. This runs on entry only, which is why cancelling a target finds the list as it was left.
void StageScene::OpenUseList(int row) {
  CursorRec& c = *g_CursorStack.Current();
  c = CursorRec{};
  c.row = m_nListTop = row;
  m_nStep = STEP_USE_LIST;
}

// The slot is written only for a usable row; otherwise the list step goes on.
void StageScene::ChooseUseRow(bool usable, int row, int* slot) {
  if (!usable) {
    PlaySE(SE_ERROR);
    return;
  }
  *slot = row;
  PlaySE(SE_DECIDE);
  CalcAttackRange(m_lpActor, m_lpActor->m_nX, m_lpActor->m_nY, 1);
  // The new level starts on the actor's own cell, and the view is centred on it only after the
  // push, because Current() must already be that level.
  g_CursorStack.PushAt(m_lpActor->m_nX, m_lpActor->m_nY);
  CentreViewOn(*g_CursorStack.Current());
  m_nStep = STEP_USE_TARGET;
}

int StageScene::UseChosenSkill(CharaData* target) {
  return UseSkillOnMap(target, m_lpActor, m_lpActor->m_Skills.at(m_nSkillSlot));
}

int StageScene::UseChosenItem(CharaData* target) {
  return UseItemOnMap(target, m_lpActor, g_GameProgress.m_Items.at(m_nItemSlot));
}

// The use call stands last in its condition, so nothing is spent unless a unit is under the cursor
// and its cell is marked in m_AttackGrid. A refusal leaves the player in the target step.
void StageScene::UseTargetStep(int (StageScene::*use)(CharaData* target)) {
  MoveMapCursor(g_CursorStack, Input());
  m_lpTarget = UnitAtCursor(g_CursorStack);
  const CursorRec& c = *g_CursorStack.Current();
  if (Input().wButton & BUTTON_DECIDE) {
    // A miss still spends the SP or the item and ends the action.
    if (m_lpTarget && m_AttackGrid.at(MapIndex(c.col, c.row)) != 0 && (this->*use)(m_lpTarget)) {
      PlaySE(SE_HEAL);
      SetState(STAGE_ACTIONEND);
    } else {
      PlaySE(SE_ERROR);
    }
    return;
  }
  if (CancelledTo(m_nState, STEP_USE_LIST)) return;
  DrawTargetMap(m_lpTarget);
}

void StageScene::StateSkill() {
  if (m_nStep == STEP_ENTRY) OpenUseList(m_lpActor->FindSkillByEffect(SKILLEFFECT_HEAL));
  if (m_nStep == STEP_USE_TARGET) {
    UseTargetStep(&StageScene::UseChosenSkill);
    return;
  }
  MoveSkillList(m_lpActor);
  const int row = g_CursorStack.Current()->row;
  if (Input().wButton & BUTTON_DECIDE) {
    // The row is tested before it is used as an index, so deciding on an empty list only sounds
    // the error.
    const bool usable =
        row >= 0 && row < m_lpActor->m_Skills.count() && CanUseSkillOnMap(m_lpActor, m_lpActor->m_Skills[row]);
    ChooseUseRow(usable, row, &m_nSkillSlot);
    return;
  }
  if (CancelledTo(STAGE_MOVE, STEP_MOVE_MENU)) return;
  DrawStage();
  DrawUnits();
  DrawSkillList(m_lpActor);
}

void StageScene::StateItem() {
  Vector<ItemStack>& items = g_GameProgress.m_Items;
  if (m_nStep == STEP_ENTRY) OpenUseList(g_GameProgress.FindItemOfKind(ITEMKIND_MEDICINE));
  if (m_nStep == STEP_USE_TARGET) {
    UseTargetStep(&StageScene::UseChosenItem);
    return;
  }
  const WindowPos& at = StageWindowPos[SWIN_ITEMUSE];
  m_nListRows = std::min(items.count(), 10);
  g_CursorStack.MoveList(Input().wDir, 1, &m_nListTop, at.y + 16, 16, at.x, m_nListRows, items.count(), 1, nullptr);
  PlayCursorSE(CURSOR_AXIS_V);
  const int row = g_CursorStack.Current()->row;
  // Null when the inventory is empty; both the decide branch and the description below test for
  // it.
  const ItemStack* stack = row >= 0 && row < items.count() ? &items[row] : nullptr;
  if (Input().wButton & BUTTON_DECIDE) {
    ChooseUseRow(stack && CanUseItemOnMap(m_lpActor, *stack), row, &m_nItemSlot);
    return;
  }
  if (CancelledTo(STAGE_MOVE, STEP_MOVE_MENU)) return;
  DrawStage();
  DrawUnits();
  DrawUnitInfo(m_lpActor);
  DrawItemList(&g_BackBuffer, at.x, at.y, items, m_nListTop, m_nListRows, 1, 0, nullptr, nullptr);
  if (stack) stack->DrawDescription(&g_BackBuffer, 16, at.y - 24);
  DrawMenuMarker();
}

void StageScene::StateItemList() {
  Vector<ItemStack>& items = g_GameProgress.m_Items;
  if (m_nStep == STEP_ENTRY) {
    m_nListTop = 0;
    *g_CursorStack.Current() = CursorRec{};
    m_nStep = STEP_ITEMLIST_LIST;
  }
  const WindowPos& at = StageWindowPos[SWIN_ITEMLIST];
  m_nListRows = std::min(items.count(), 20);
  g_CursorStack.MoveList(Input().wDir, 1, &m_nListTop, at.y + 16, 16, at.x, m_nListRows, items.count(), 1, nullptr);
  PlayCursorSE(CURSOR_AXIS_V);
  // This list is for viewing only: deciding does nothing and skips drawing for the frame.
  if (Input().wButton & BUTTON_DECIDE) return;
  if (CancelledTo(STAGE_SYSMENU)) return;
  const int row = g_CursorStack.Current()->row;
  DrawStage();
  DrawUnits();
  DrawMoneyWindow(&g_BackBuffer, StageWindowPos[SWIN_MONEY].x, StageWindowPos[SWIN_MONEY].y);
  DrawItemList(&g_BackBuffer, at.x, at.y, items, m_nListTop, m_nListRows, 1, 0, nullptr, nullptr);
  if (row >= 0 && row < items.count()) items[row].DrawDescription(&g_BackBuffer, 16, at.y - 24);
  DrawMenuMarker();
}
