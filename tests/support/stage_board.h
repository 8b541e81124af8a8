#pragma once
// A stage object on an ASCII map (ascii_map.h) without the drawing layer, for
// the tests of the map behaviour, the event runner and the commands: the
// object is made directly (no Enter) and is g_SceneManager's stage while the
// test runs. Upper-case marks are friends in party slots, in reading order
// ('L' has the leader flag and is the stage's leader); lower-case marks are
// enemies of the roster ('x' fallen); both walk with a class of movement 3
// and have 20 HP and 10 SP. Other marks are only marks.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/stage_scene.h"
#include "tests/support/ascii_map.h"
#include "tests/support/world_test_env.h"

class StageBoardTest : public WorldDataTest {
 protected:
  StageBoardTest();
  ~StageBoardTest() override;

  void Load(const std::vector<std::string>& rows);
  // The unit on the first mark of `c` (null when there is none).
  CharaData* At(char c);
  EnemyData* Enemy(char c) { return static_cast<EnemyData*>(At(c)); }
  MapMark Mark(char c) const { return FindMark(marks_, c); }

  std::unique_ptr<StageScene> stage_;
  std::vector<MapMark> marks_;
  int walkerClass_ = 0;
};
