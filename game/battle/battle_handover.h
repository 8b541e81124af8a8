#pragma once
// What the battle takes from the stage that opens it, and the one thing it
// does to the stage afterwards. The stage scene implements this beside its
// scene base; the battle finds it on the kept stage object, so a test can run a
// battle with a small stand-in instead of a whole stage.
//
// Game thread only. The stage fills the fields before it leaves for the
// battle; the battle reads them in its Enter and calls RemoveUnit from its
// write-back, while the stage object is kept and not running.
class CharaData;
class EnemyData;
class FriendData;

class BattleHandover {
 public:
  virtual ~BattleHandover() = default;

  // The friend-side unit, a slot of g_Party, and the enemy-side unit, an entry
  // of the stage's enemy roster. Both stay where they are until the battle has
  // written them back. Null when the stage set none: the battle then ends at
  // its first gauge step and writes nothing back.
  virtual FriendData* BattleFriend() = 0;
  virtual EnemyData* BattleEnemy() = 0;
  // The LandData id of the attacked unit's cell: background, land modifiers
  // and the time percent.
  virtual int BattleLand() const = 0;
  // 1 on the player turn: the friend-side unit starts with the initiator's
  // gauge; 0 on the enemy turn: the enemy-side unit does.
  virtual int PlayerPhase() const = 0;
  // 1 when the stage was cleared before (or is stage 0): EX by the stage's
  // replay EX percent instead of its EX percent.
  virtual int Replay() const = 0;
  // Takes a fallen unit off the stage's unit grid.
  virtual void RemoveUnit(CharaData* unit) = 0;
};

// The hand-over of g_SceneManager's stage object; null when there is no stage
// object or it does not implement one.
BattleHandover* FindBattleHandover();
