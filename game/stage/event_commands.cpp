/*
 * Carries out the commands of an event page, each as a function that returns nonzero once its work
 * is finished. Commands that change the game progress or the party are free functions, so they can
 * run without a stage; the StageScene handlers call them or act on the stage itself. The event
 * thread calls RunCommand once a frame: 0 keeps the same command for the next frame, while nonzero
 * moves on and sets m_nCmdStep back to 0, so a handler that spans frames does its set-up at step
 * 0. m_lpAct, m_lpEvent and m_lpPage must point at the running command, event and page before a
 * handler is called.
 */
#include "game/stage/event_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "data/chara_data.h"
#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/rules_math.h"
#include "data/value_op.h"
#include "game/stage/map_ranges.h"
#include "game/stage/stage_scene.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/sound/ds.h"
#include "shell/scene.h"
#include "shell/thread.h"

namespace {
constexpr int kVarLimit = 999999;
constexpr int kMoneyLimit = 999999;

// The integer parameter i; the loader sized the list for the command's type.
int P(const EventAct& act, int i) { return act.m_nValParam.at(i); }

// A negative id becomes a huge unsigned number, so one comparison rejects both ends: -1 turns into
// 4294967295, beyond the table's count.
bool IsFriendId(int id) { return static_cast<unsigned>(id) < static_cast<unsigned>(g_FriendTable.count()); }

// How many times a count asks for: |count|, in 64 bits so that INT_MIN has one.
int64_t Repeats(int count) { return std::llabs(static_cast<long long>(count)); }

// The first party slot the party command may free: a unit of Friend record
// `id` that is not the leader; -1 when none is left.
int FindRemovableSlot(int id) {
  for (int i = 0; i < g_Party.count(); ++i) {
    const FriendData& f = g_Party[i];
    // Class 0 marks a free slot, whose m_nIndex may still equal the id, so the class has to be
    // tested too.
    if (f.m_nClass != 0 && !f.m_bLeader && f.m_nIndex == id) return i;
  }
  return -1;
}

// A freed slot leaves nothing of the unit on the map: were it still placed
// and standing, it would count as active at its old cell and hold up the
// turn, draw the enemies and match place conditions.
void ClearStageState(FriendData& unit) {
  unit.m_bPlaced = 0;
  unit.m_bActed = 0;
  unit.m_bDead = 0;
  // This drops the unit's end of the link; the event's m_lpHolder is cleared by TakeOffStage,
  // which ExecParty calls first.
  unit.m_lpEvent = nullptr;
}
}  // namespace

int AddClamp(int* value, int delta, int min, int max) {
  int64_t v = static_cast<int64_t>(*value) + delta;
  if (v < min) v = min;
  // The upper limit is applied last, so it wins if min is greater than max. 999990 plus 20 is
  // 1000010 in 64 bits and is stored as 999999.
  if (v > max) v = max;
  *value = static_cast<int>(v);
  return *value;
}

int ExecVar(const EventAct& act) {
  ApplyValueOp(g_GameProgress.m_Var.at(P(act, 0)), P(act, 2), static_cast<VALUEOP>(P(act, 1)), -kVarLimit, kVarLimit);
  return 1;
}

int ExecBgm(const EventAct& act) {
  g_GameProgress.SetBgmName(P(act, 0), act.m_StrParam.at(0).m_strText);
  return 1;
}

int ExecMoney(const EventAct& act) {
  // A charge above the money held leaves 0 and is not reported: 300 with -500 becomes 0.
  AddClamp(&g_GameProgress.m_nMoney, P(act, 0), 0, kMoneyLimit);
  return 1;
}

int ExecItem(const EventAct& act) {
  g_GameProgress.AddItem(P(act, 0), P(act, 1));
  return 1;
}

int ExecHireShop(const EventAct& act) {
  const int id = P(act, 0), count = P(act, 1);
  // A bad id still counts as finished: returning 0 would make the stage repeat this command every
  // frame and the page would never go on.
  if (!IsFriendId(id)) return 1;
  Vector<FriendData>& list = g_GameProgress.m_HireList;
  if (count > 0) {
    for (int i = 0; i < count; ++i) g_GameProgress.AddHireCandidate(g_FriendTable.at(id));
    return 1;
  }
  // A count of 0 gives no rounds here. The search starts again from the front each round because
  // erase invalidates the iterator, and the first miss ends the loop, however large the count.
  for (int64_t n = Repeats(count); n > 0; --n) {
    auto it = std::find_if(list.begin(), list.end(),
                           [id](const FriendData& f) { return f.m_nClass != 0 && f.m_nIndex == id; });
    if (it == list.end()) break;
    list.erase(it);
  }
  return 1;
}

int ExecParty(const EventAct& act) {
  const int id = P(act, 0), count = P(act, 1);
  if (!IsFriendId(id)) return 1;
  if (count > 0) {
    for (int i = 0; i < count; ++i) {
      if (!AddPartyMember(g_FriendTable.at(id))) break;  // a full party takes nothing more
      // A count of 1 right after an add means the party was empty before, so the newcomer leads.
      // The flag goes to slot 0, which AddPartyMember must therefore fill first.
      if (CountFriends(g_Party) == 1) g_Party.at(0).m_bLeader = 1;
    }
    return 1;
  }
  for (int64_t n = Repeats(count); n > 0; --n) {
    const int slot = FindRemovableSlot(id);
    if (slot < 0) break;
    FriendData& unit = g_Party[slot];
    // Comes before the wipe, so RemoveUnit still sees the unit with its cell and state. Without a
    // current stage there is no grid or event holder to update.
    if (StageScene* stage = CurrentStage()) stage->TakeOffStage(&unit);
    ClearStageState(unit);
    unit.CharaData::Reset();
    // Class 0 makes the slot free. It also lets FindRemovableSlot pass on to the next copy in the
    // following round.
    unit.m_nClass = 0;
  }
  return 1;
}

// A row's position is its command number, so a new EVENTCMD value needs a row at the same place
// here and in EventCmdHandler. RunImmediateCommands tests for null, but RunCommand calls its entry
// untested.
const EventCmdImmediateFn EventCmdImmediate[EVENTCMD_COUNT] = {
    nullptr,       // none
    nullptr,       // message
    nullptr,       // wait
    nullptr,       // map cursor
    nullptr,       // enemy group
    nullptr,       // event variable
    ExecVar,       //
    nullptr,       // map chip
    nullptr,       // event graphic
    ExecBgm,       //
    nullptr,       // status
    ExecMoney,     //
    ExecItem,      //
    nullptr,       // shop
    ExecHireShop,  //
    ExecParty,     //
    nullptr,       // stage clear
    nullptr,       // game over
};

void RunImmediateCommands(const EventPage& page) {
  for (const EventAct& act : page.m_Acts) {
    if (act.m_nType < 0 || act.m_nType >= EVENTCMD_COUNT) continue;
    if (EventCmdImmediateFn fn = EventCmdImmediate[act.m_nType]) fn(act);
  }
}

// ---------------------------------------------------------------- the stage's handlers

namespace {
// The message window: 480 x 64 at (80, 366).
const WindowPos MessageWindowPos = {80, 366, 480, 64};

using CmdHandler = int (StageScene::*)();
// Indexed by EVENTCMD.
const CmdHandler EventCmdHandler[EVENTCMD_COUNT] = {
    &StageScene::CmdNone,         &StageScene::CmdMessage,  &StageScene::CmdWait,     &StageScene::CmdMapCursor,
    &StageScene::CmdEnemyGroup,   &StageScene::CmdEventVar, &StageScene::CmdVar,      &StageScene::CmdMapChip,
    &StageScene::CmdEventGraphic, &StageScene::CmdBgm,      &StageScene::CmdStatus,   &StageScene::CmdMoney,
    &StageScene::CmdItem,         &StageScene::CmdShop,     &StageScene::CmdHireShop, &StageScene::CmdParty,
    &StageScene::CmdStageClear,   &StageScene::CmdGameOver,
};

bool IsGroupIndex(int group) { return group >= 0 && group < g_StageData.m_Groups.count(); }
}  // namespace

int StageScene::RunCommand() {
  const int type = m_lpAct->m_nType;
  if (type < 0 || type >= EVENTCMD_COUNT) return 1;  // loading leaves none such
  return (this->*EventCmdHandler[type])();
}

int StageScene::CmdNone() { return 1; }

int StageScene::CmdMessage() {
  // Decide reports once per press on the event thread, so holding it closes one message and not
  // the next. The sound is posted because the game thread plays it while it waits in RunEvents.
  if (g_Input.at(0).wButton & BUTTON_DECIDE) {
    m_lpEventThread->PostMsg(THREADMSG_SE, SE_MESSAGE, 0);
    return 1;
  }
  DrawStage();
  DrawUnits();
  const WindowPos& w = MessageWindowPos;
  g_Font[0].DrawInWindow(&g_BackBuffer, w.x, w.y, w.w, w.h, m_lpAct->m_StrParam.at(0).m_strText.c_str(), 0);
  return 0;
}

int StageScene::CmdWait() {
  if (m_nCmdStep == 0) {
    // The counter starts once, at step 0; restarting it on later frames would keep the wait from
    // ending.
    m_nWaitCount = 0;
    m_nWaitLength = P(*m_lpAct, 0);
    m_nCmdStep = 1;
  }
  // The length counts frames at 60 a second.
  if (m_nWaitCount >= m_nWaitLength * g_SceneManager.m_dFrameScale) return 1;
  // Counted after the test, so a length of 0 or less ends at once with nothing drawn, and a length
  // of 60 at a frame scale of 0.5 draws 30 frames.
  ++m_nWaitCount;
  DrawStage();
  DrawUnits();
  return 0;
}

int StageScene::CmdMapCursor() {
  const EventAct& act = *m_lpAct;
  switch (P(act, 0)) {
    case EVENTTARGET_EVENT: SetCursorCell(g_CursorStack, m_lpEvent->m_nX, m_lpEvent->m_nY); break;
    case EVENTTARGET_LEADER:
      // A leader that is not active on the map leaves the cursor where it is, and so does a bad
      // group number below; the page goes on either way.
      if (IsActiveOnMap(m_lpLeader)) SetCursorCell(g_CursorStack, m_lpLeader->m_nX, m_lpLeader->m_nY);
      break;
    case EVENTTARGET_GROUP:
      if (IsGroupIndex(P(act, 1))) {
        const PosGroup& g = g_StageData.m_Groups[P(act, 1)];
        SetCursorCell(g_CursorStack, g.m_nX, g.m_nY);
      }
      break;
    case EVENTTARGET_POINT: SetCursorCell(g_CursorStack, P(act, 2), P(act, 3)); break;
  }
  return 1;
}

int StageScene::CmdEnemyGroup() {
  const int group = P(*m_lpAct, 0), value = P(*m_lpAct, 1);
  if (group < 0 || group >= m_GroupSwitch.count()) {
    VectorOutOfRange(group, m_GroupSwitch.count());
    return 1;
  }
  const int before = m_GroupSwitch[group];
  m_GroupSwitch[group] = value;
  // Setting the value a group already has must not place its enemies again, as they may have moved
  // since.
  if (value == before) return 1;
  for (EnemyData* e : m_Enemies) {
    // Group 0 is exempt from switching, so its enemies stay as they are even when entry 0 changes.
    if (e->m_bDead || e->m_nGroup == 0 || e->m_nGroup != group || !IsCellOnMap(e->m_nX, e->m_nY)) continue;
    if (value != 0) {
      // The search starts from the enemy's own cell. If it finds no free cell, the enemy stays
      // unplaced although its group is on.
      if (PlaceAtNearestFree(e, e->m_nX, e->m_nY)) e->m_bPlaced = 1;
    } else {
      e->m_bPlaced = 0;
      RemoveUnit(e);
    }
  }
  return 1;
}

int StageScene::CmdEventVar() {
  // The operator is parameter 0 and the operand parameter 1, one place earlier than in ExecVar,
  // since the event's own variable needs no index.
  ApplyValueOp(m_lpEvent->m_nVar, P(*m_lpAct, 1), static_cast<VALUEOP>(P(*m_lpAct, 0)), -kVarLimit, kVarLimit);
  return 1;
}

int StageScene::CmdVar() { return ExecVar(*m_lpAct); }

int StageScene::CmdMapChip() {
  // Area 1 is the whole map, 2 the event's cell and 3 the cells of a group; another number changes
  // nothing.
  const int area = P(*m_lpAct, 0), from = P(*m_lpAct, 1), to = P(*m_lpAct, 2), group = P(*m_lpAct, 3);
  // Cells outside the map are skipped: written through the clamped index they
  // would change another cell.
  auto change = [&](int x, int y) {
    if (!IsCellOnMap(x, y)) return;
    int& tile = g_StageData.m_Tiles.at(MapIndex(x, y));
    // -1 replaces whatever is there. Otherwise just the matching tiles change: from 5 to 9 turns
    // 5, 7, 5 into 9, 7, 9.
    if (from == -1 || tile == from) tile = to;
  };
  if (area == 1) {
    for (int y = 0; y < g_StageData.m_nHeight; ++y)
      for (int x = 0; x < g_StageData.m_nWidth; ++x) change(x, y);
  } else if (area == 2) {
    change(m_lpEvent->m_nX, m_lpEvent->m_nY);
  } else if (area == 3 && IsGroupIndex(group)) {
    for (const MapPoint& p : g_StageData.m_Groups[group].m_Cells) change(p.x, p.y);
  }
  return 1;
}

int StageScene::CmdEventGraphic() {
  // Written into the stage's own page, so the graphic outlasts this run, while the event's other
  // pages keep theirs.
  m_lpPage->m_nGraphic = P(*m_lpAct, 0);
  return 1;
}

int StageScene::CmdBgm() {
  // The name has to be stored first, because the message below takes its text from g_GameProgress.
  ExecBgm(*m_lpAct);
  // The stage music starts at once, with the name as it is now.
  if (P(*m_lpAct, 0) == BGMKIND_STAGE)
    m_lpEventThread->PostMsg(THREADMSG_STAGEBGM, 0, 0, g_GameProgress.m_strBgm[BGMKIND_STAGE]);
  return 1;
}

int StageScene::CmdStatus() {
  const EventAct& act = *m_lpAct;
  Vector<CharaData*> units;
  // Nonzero reuses the units the page's place condition matched. Otherwise a fresh search is made,
  // and with no place given it yields an empty list, so nobody changes.
  if (P(act, 0) != 0)
    units = m_MatchUnits;
  else
    CollectPlaceUnits(&units, m_lpActor, m_lpEvent, P(act, 1), P(act, 2), P(act, 3));
  const int stat = P(act, 4), amount = P(act, 5), percent = P(act, 6);
  if (stat != EVENTHPSP_HP && stat != EVENTHPSP_SP) return 1;
  for (CharaData* u : units) {
    ParamBlock& p = u->m_Param[stat == EVENTHPSP_HP ? STAT_HP : STAT_SP];
    const int delta = percent ? PercentOf(p.m_nBase, amount) : amount;
    // HP stops at 1, so this command cannot bring a living unit to 0, while SP can run out. With
    // 10 left, an amount of -25 leaves 1 HP or 0 SP; gains stop at the base.
    AddClamp(&p.m_nNow, delta, stat == EVENTHPSP_HP ? 1 : 0, p.m_nBase);
  }
  return 1;
}

int StageScene::CmdMoney() { return ExecMoney(*m_lpAct); }
int StageScene::CmdItem() { return ExecItem(*m_lpAct); }

int StageScene::CmdShop() {
  if (m_nCmdStep == 0) {
    // Pushed once at step 0 and popped once when the shop closes, so the stack returns to its
    // earlier depth.
    g_CursorStack.Push(false);
    Vector<ItemStack> goods;
    for (const EventItemRef& ref : m_lpAct->m_Goods)
      if (static_cast<unsigned>(ref.m_nItem) < static_cast<unsigned>(g_ItemTable.count()))
        goods.push_back(ItemStack(ref.m_nItem, 99));
    m_Shop.Open(goods);
    // Nonzero also adds the goods to the progress's shop list, which is sorted once after the last
    // one.
    if (P(*m_lpAct, 0) != 0) {
      for (const ItemStack& g : goods) g_GameProgress.AddShopGoods(g_ItemTable.at(g.m_nItem));
      g_GameProgress.SortShopGoods();
    }
    m_nCmdStep = 1;
  }
  // The shop runs its first frame in the call that opened it; until it returns 1, this command is
  // repeated.
  if (m_Shop.Frame() != 1) return 0;
  g_CursorStack.Pop(1);
  return 1;
}

int StageScene::CmdHireShop() { return ExecHireShop(*m_lpAct); }
int StageScene::CmdParty() { return ExecParty(*m_lpAct); }

int StageScene::CmdStageClear() {
  // Setting a result ends the page: EventThreadMain stops before the next command, and RunEvents
  // then switches the stage's state. CmdGameOver works the same way.
  m_nResult = STAGERESULT_CLEAR;
  return 1;
}

int StageScene::CmdGameOver() {
  m_nResult = STAGERESULT_GAMEOVER;
  return 1;
}

void StageScene::TakeOffStage(CharaData* unit) {
  RemoveUnit(unit);
  // The loop does not stop at the first match, since events sharing a cell can have the same
  // holder. The unit's own m_lpEvent is left to the caller.
  for (Event& e : g_StageData.m_Events)
    if (e.m_lpHolder.get() == unit) e.m_lpHolder = nullptr;
}
