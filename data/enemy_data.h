#pragma once
// The enemies of a game: the records of data\database\Enemy.dat, each a unit
// with its map behaviour and battle patterns, and the roster a stage builds
// from them at its start: one set-up copy per placement, scaled by the system
// database's enemy percents and by the difficulty.
//
// Game thread only (stage start); the battle writes into roster entries while
// the game thread waits for it.
#include "data/chara_data.h"
#include "data/enemy_action.h"

class StageUnit;

class EnemyData final : public CharaData {
 public:
  Vector<MapAIAction> m_MapAI;  // in the roster: the placement's list
  Vector<EnemyAction> m_Actions;

  // The state of Reset.
  EnemyData();
  // The unit body, the map behaviour, the battle patterns with their
  // conditions, then Validate.
  void Load(DataFile& file) override;
  // Validate, then the same.
  void Save(DataFile& file) override;
  // Zeroed, the unit reset and validated, then an enemy without random growth
  // or skills, no map behaviour and one attack pattern.
  void Reset() override;
  // The unit's set-up, then the system database's enemy percent on every stat
  // the record does not fix itself, the pattern skills learned (a list sized
  // to the skill table), the difficulty growth on every base (not clamped),
  // Recalc and full HP and SP.
  void Setup() override;
  // The enemy's chip (the right half of its class's cell of the map-character
  // sheet, the recoloured sheet once it has acted) and the leader mark; nothing
  // for class 0 or a fallen enemy. The flag is not used.
  void DrawChip(SD* dst, int x, int y, int flag) override;
  // The unit's validation; the patterns stay as they are.
  void Validate() { CharaData::Validate(); }
  // True when some skill pattern names a magic attack (effect 1) whose SP cost
  // the enemy can pay now. A pattern naming no skill of the table counts for
  // nothing.
  bool HasUsableMagicAttack() const;
};

// Reads a list of EnemyData records (count, prototypes after Reset, each
// loaded).
void ReadEnemyList(Vector<EnemyData>& list, DataFile& file);

// Builds the stage's enemy roster from Enemy.dat and the placements: for each
// placement whose enemy id names a record other than 0, a set-up copy with the
// placement's cell, group and map behaviour (each entry linked to the current
// stage's group at its destination index); `pointers` then holds the address
// of every roster entry in order. Enemy.dat is read anew each time. When it
// cannot be opened: the load-failure box, WM_CLOSE to the main window, and 0
// with both lists as they were.
int LoadStageEnemies(Vector<EnemyData>& roster, Vector<EnemyData*>& pointers, const Vector<StageUnit>& units);
