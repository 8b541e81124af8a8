#pragma once
// Shared set-up of the battle tests: the records fixture's databases, a friend
// and an enemy with chosen stats, and a stage stand-in that hands them over.
#include <string>
#include <vector>

#include "data/enemy_data.h"
#include "data/game_progress.h"
#include "game/battle/battle_handover.h"
#include "game/battle/battle_scene.h"
#include "tests/support/records_fixture.h"

// The nine stats in stat order; every stat's base and current value.
struct Stats {
  int v[STAT_COUNT];
};
void SetStats(CharaData& unit, const Stats& s);

class StandInStage : public BattleHandover {
 public:
  FriendData* BattleFriend() override { return friendUnit; }
  EnemyData* BattleEnemy() override { return enemyUnit; }
  int BattleLand() const override { return land; }
  int PlayerPhase() const override { return playerPhase; }
  int Replay() const override { return replay; }
  void RemoveUnit(CharaData* unit) override { removed.push_back(unit); }

  FriendData* friendUnit = nullptr;
  EnemyData* enemyUnit = nullptr;
  int land = 1;
  int playerPhase = 1;
  int replay = 0;
  std::vector<CharaData*> removed;
};

// A battle between party slot 0 (class 1, "アリス") and an enemy of class 1
// ("スライム"), every stat 10 unless a test sets others, on land 1. The
// battle's globals are reset; nothing is drawn.
class BattleEnv {
 public:
  BattleEnv();
  ~BattleEnv();
  BattleEnv(const BattleEnv&) = delete;
  BattleEnv& operator=(const BattleEnv&) = delete;

  FriendData& hero() { return g_Party[0]; }
  // The battle's set-up from the stand-in (units copied, gauges, plan).
  void Begin();
  // Friend-side or enemy-side actor for the action rules.
  void ActAs(bool friendSide);

  RecordsFixture records;
  EnemyData foe;
  StandInStage stage;
  BattleScene battle;
  std::vector<std::string> log;
};
