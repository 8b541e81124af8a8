#include "tests/support/battle_env.h"

namespace {
std::vector<std::string>* g_log = nullptr;
}  // namespace

void SetStats(CharaData& unit, const Stats& s) {
  for (int i = 0; i < STAT_COUNT; ++i) {
    unit.m_Param[i].m_nIndex = i;
    unit.m_Param[i].m_nBase = s.v[i];
    unit.m_Param[i].m_nNow = s.v[i];
  }
}

BattleEnv::BattleEnv() {
  ResetBattleGlobals();
  g_GameProgress.Init();
  g_GameProgress.m_FallenList.clear();
  g_GameProgress.m_Items.assign(g_ItemTable.size(), ItemStack());
  BindPartyStore(&g_GameProgress.m_Items, &g_GameProgress.m_nScoutPoint);
  g_GameProgress.m_nScoutPoint = 1;
  g_Party.assign(PARTY_SLOT_COUNT, FreePartySlot());
  g_Party[0] = PlainFriend();
  g_Party[0].m_strName = "アリス";
  foe.m_nClass = 1;
  foe.m_bEnemy = 1;
  foe.m_nLevel = 1;
  foe.m_strName = "スライム";
  foe.m_Actions.clear();
  SetStats(foe, {{10, 10, 10, 10, 10, 10, 10, 10, 10}});
  stage.friendUnit = &g_Party[0];
  stage.enemyUnit = &foe;
  g_log = &log;
  // The lambda captures nothing and finds the log through g_log, which therefore has to be set
  // first.
  g_BattleLog = [](const char* line) { g_log->push_back(line); };
}

BattleEnv::~BattleEnv() {
  g_BattleLog = nullptr;
  g_log = nullptr;
  g_Party.assign(PARTY_SLOT_COUNT, FreePartySlot());
  BindPartyStore(&g_GameProgress.m_Items, &g_GameProgress.m_nScoutPoint);
  g_GameProgress.Init();
  g_GameProgress.m_FallenList.clear();
  ResetBattleGlobals();
}

void BattleEnv::Begin() { battle.SetupBattle(&stage); }

void BattleEnv::ActAs(bool friendSide) {
  battle.m_bActorIsFriend = friendSide;
  // These are the battle's own units, not hero() or foe.
  battle.m_lpActor = friendSide ? &battle.m_Friend : &battle.m_Enemy;
  battle.m_lpTarget = friendSide ? &battle.m_Enemy : &battle.m_Friend;
}
