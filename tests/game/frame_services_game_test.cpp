// The real frame services on each drawing back end, through the frame loop.
#include <gtest/gtest.h>

#include "game/cursor_stack.h"
#include "game/frame_services_game.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "platform/gfx/presenter.h"
#include "shell/scene.h"
#include "tests/support/stage_env.h"
#include "tools/samplegame/sample_art.h"

namespace {

// Read through the callback that SetUp gives to the frame services, so a test can switch the mode
// between two frames without building the services again.
int g_testMode = 0;

class FrameServicesGameTest : public StageSceneTest, public ::testing::WithParamInterface<DrawMode> {
 protected:
  FrameServicesGameTest() : StageSceneTest(GetParam()) {}
  void SetUp() override {
    StageSceneTest::SetUp();
    // A skip or failure in the base SetUp returns only from that function, so without this check
    // the lines below would run on a stage that was not set up.
    if (IsSkipped() || HasFatalFailure()) return;
    g_testMode = 0;
    g_FrameServices = GameFrameServices([] { return g_testMode; });
    g_SceneManager.m_nCurrent = SCENE_TITLE;  // no maker: the frame runs no scene
  }
  // Pixels of the frame-rate text's box that are not the backdrop.
  static int TextPixels() {
    int n = 0;
    // Counts whatever differs from the backdrop, so the box must have been filled with SC_BACKDROP
    // before the text is drawn.
    for (uint32_t px : ReadRgb(&g_BackBuffer, 576, 460, 64, 16)) n += !IsColour(px, SC_BACKDROP);
    return n;
  }
};

}  // namespace

TEST_P(FrameServicesGameTest, EveryFrameIsPresentedOnce) {
  const int backEnd = g_FrameServices.BackEnd();
  const DrawModeInfo& info = InfoOf(GetParam());
  // Direct3D is asked about first; windowMode then decides only between the two DirectDraw values.
  EXPECT_EQ(backEnd, info.d3d ? BACKEND_DIRECT3D : info.windowMode ? BACKEND_DDRAW_WINDOW : BACKEND_DDRAW_FULL);
  const uint64_t before = PresenterFrameCount();
  RunFrames(3);
  EXPECT_EQ(PresenterFrameCount(), before + 3);
  g_bPresentByCopy = 1;  // full screen copies instead of flipping
  RunFrames(1);
  g_bPresentByCopy = 0;
  EXPECT_EQ(PresenterFrameCount(), before + 4);
}

TEST_P(FrameServicesGameTest, TestModeOneDrawsTheFrameRate) {
  // The first frame, in mode 0, must leave the filled box untouched, which shows that the pixels
  // counted after the switch come from the text.
  DDFillSurface(&g_BackBuffer, SC_BACKDROP);
  RunFrames(1);
  EXPECT_EQ(TextPixels(), 0);
  g_testMode = 1;
  RunFrames(1);
  EXPECT_GT(TextPixels(), 0);
}

TEST_P(FrameServicesGameTest, TheLeaveStatesFillAndClear) {
  // Gives the clear an extra level to remove; the bottom level is the one that remains.
  g_CursorStack.Push(false);
  g_FrameServices.ClearCursorStack();
  EXPECT_EQ(g_CursorStack.levels.count(), 1);
  g_FrameServices.FillBackBuffer(SC_GRASS);
  EXPECT_TRUE(PixelIs(320, 240, SC_GRASS));
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameServicesGameTest,
                         ::testing::Values(DrawMode::D3D32, DrawMode::DD8, DrawMode::DD16, DrawMode::DD32),
                         [](const auto& info) { return DrawModeName(info.param); });
