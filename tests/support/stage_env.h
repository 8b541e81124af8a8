#pragma once
// The environment of the tests that run the stage scene frame by frame: the
// fixture game written into a fresh game folder, the drawing layer opened
// headless, and start-up's steps for a stage (frame rate, key repeat, default
// keys, surfaces 1 and 14, the three fonts, the system sounds, the real frame
// services and the stage's scene maker), all put back afterwards. The sounds
// are logged (se_log.h), the music requests and closes the main window gets
// are recorded, and the pictures and the palette are the sample game's
// (tools/samplegame/sample_art.h). Then EnterStage sets the scene types as the
// world map leaves them.
#include <string>
#include <utility>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/stage/stage_scene.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/se_log.h"
#include "tests/support/world_test_env.h"

class StageSceneTest : public WorldDataTest {
 protected:
  explicit StageSceneTest(DrawMode mode = DrawMode::DD32);
  ~StageSceneTest() override;
  // Skips without a Japanese font; fails when the layer does not open.
  void SetUp() override;

  // The started fixture game with `stageFile` loaded into g_StageData, stage
  // number `stageNo`, the world map as the previous scene and the stage as the
  // current one. Nothing runs yet. Without `withEvents` the stage's events are
  // dropped, so no page (the fixture's start message) waits for a key.
  void EnterStage(const char* stageFile, int stageNo = 1, bool withEvents = false);
  // n frames of g_SceneManager.
  void RunFrames(int n);
  // Frames until the stage object is in `state` (at most `limit`); false when
  // it never got there.
  bool RunUntilState(int state, int limit = 200);
  // One press of a key (a script key name: Z, X, C, V, LEFT, ...): held for
  // one frame, released on the next; runs both frames.
  void Press(const std::string& key);
  // The stage object (null before the first frame made it).
  StageScene* Stage() const { return CurrentStage(); }
  // The effects started since the last call, by name ("DECIDE", ...), in
  // frame order.
  std::vector<std::string> TakeSounds();
  // The music requests (channel, track) since the last call.
  std::vector<std::pair<int, int>> TakeMusic();
  // True when a close was posted to the main window since the last call.
  bool TakeClose();
  // The back buffer's pixel is colour `pal` of the sample palette (within one
  // level at 16 bits).
  static bool PixelIs(int x, int y, int pal);
  static bool IsColour(uint32_t rgb, int pal);

  DrawFixture draw_;
  bool fontsOk_ = false;
  std::unique_ptr<SoundEffectLog> se_;
  std::vector<std::string> sounds_;
  HWND window_ = nullptr;
};

// The fixture's stage 1 run to the placement menu (its events dropped), with
// アレン (the leader) in party slot 0 and, when asked, ミナ joined as slot 1;
// the sounds so far taken.
class StagePlacementTest : public StageSceneTest {
 protected:
  explicit StagePlacementTest(bool withMina) : withMina_(withMina) {}
  void SetUp() override;

  StageScene* s_ = nullptr;
  FriendData* allen_ = nullptr;
  FriendData* mina_ = nullptr;  // null without her

 private:
  bool withMina_;
};

// The placement menu with アレン standing on (8, 2), next to the slime of
// group 0, and `battle` making the battle scene; the music so far taken.
class StageAttackTest : public StagePlacementTest {
 protected:
  explicit StageAttackTest(SceneCreateFn battle) : StagePlacementTest(false), battle_(battle) {}
  void SetUp() override;
  void TearDown() override;
  // The hand-over of an attack by アレン on that slime, then the leave for
  // the battle.
  void Attack();

 private:
  SceneCreateFn battle_;
};
