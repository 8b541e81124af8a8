#include "game/stage/event_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "data/chara_data.h"
#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/value_op.h"

namespace {
constexpr int kVarLimit = 999999;
constexpr int kMoneyLimit = 999999;

// The integer parameter i; the loader sized the list for the command's type.
int P(const EventAct& act, int i) { return act.m_nValParam.at(i); }

bool IsFriendId(int id) { return static_cast<unsigned>(id) < static_cast<unsigned>(g_FriendTable.count()); }

// How many times a count asks for: |count|, in 64 bits so that INT_MIN has one.
int64_t Repeats(int count) { return std::llabs(static_cast<long long>(count)); }

// The first party slot the party command may free: a unit of Friend record
// `id` that is not the leader; -1 when none is left.
int FindRemovableSlot(int id) {
  for (int i = 0; i < g_Party.count(); ++i) {
    const FriendData& f = g_Party[i];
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
  unit.m_lpEvent = nullptr;
}
}  // namespace

int AddClamp(int* value, int delta, int min, int max) {
  int64_t v = static_cast<int64_t>(*value) + delta;
  if (v < min) v = min;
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
  AddClamp(&g_GameProgress.m_nMoney, P(act, 0), 0, kMoneyLimit);
  return 1;
}

int ExecItem(const EventAct& act) {
  g_GameProgress.AddItem(P(act, 0), P(act, 1));
  return 1;
}

int ExecHireShop(const EventAct& act) {
  const int id = P(act, 0), count = P(act, 1);
  if (!IsFriendId(id)) return 1;
  Vector<FriendData>& list = g_GameProgress.m_HireList;
  if (count > 0) {
    for (int i = 0; i < count; ++i) g_GameProgress.AddHireCandidate(g_FriendTable.at(id));
    return 1;
  }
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
      if (CountFriends(g_Party) == 1) g_Party.at(0).m_bLeader = 1;
    }
    return 1;
  }
  for (int64_t n = Repeats(count); n > 0; --n) {
    const int slot = FindRemovableSlot(id);
    if (slot < 0) break;
    FriendData& unit = g_Party[slot];
    ClearStageState(unit);
    unit.CharaData::Reset();
    unit.m_nClass = 0;
  }
  return 1;
}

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
