// The battle's pictures: the time line's markers, the popup digits, the
// mirrored friend, and the colour cycling of the effect strip, which at 16
// and 32 bits must animate as the 8-bit display does. The sheets are the
// sample game's, in its palette.
#include <gtest/gtest.h>

#include <cstring>

#include "game/battle/battle_scene.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "shell/scene.h"
#include "tests/support/battle_env.h"
#include "tests/support/draw_fixture.h"
#include "tools/samplegame/sample_art.h"

namespace {

// The drawing layer in one mode with the sample sheets of the battle.
class BattleDraw : public ::testing::TestWithParam<DrawMode> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(draw.ok());
    ASSERT_TRUE(WriteSamplePictures());
    // The sheets are drawn in the sample palette.
    ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, g_SurfaceDef[0].szFile, 0));
    std::memcpy(g_PaletteWork, g_Palette, sizeof g_Palette);
    ASSERT_TRUE(DDSetTransmit(g_SurfaceDef[0].szFile));
    static const int rows[] = {6, 7, 8, 16, 17, 18, 19};
    ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 7));
    g_SceneManager.SetFrameRate(60);
    env.Begin();
    env.ActAs(true);
    DDFillSurface(&g_BackBuffer, SC_BACKDROP);
  }
  void TearDown() override {
    for (int row : {6, 7, 8, 16, 17, 18, 19, 21}) DDReleaseSurface(&g_SD[row]);
  }

  // A pixel against the colour a fill with palette number `pal` gives, so
  // that every mode compares in its own precision (16-bit targets may round
  // a level apart).
  bool ShowsColour(SD* sd, int x, int y, int pal) {
    DDFillRect(&g_SD[22], 0, 0, 1, 1, pal);
    return NearRgb(ReadRgbAt(sd, x, y), ReadRgbAt(&g_SD[22], 0, 0), draw.tolerance());
  }
  bool ShowsCell(int x, int y, const SampleCell& c) {
    return ShowsColour(&g_BackBuffer, x + c.probeX, y + c.probeY, c.colour);
  }

  DrawFixture draw{GetParam()};
  BattleEnv env;
};

// A scratch surface for reference colours.
class Scratch {
 public:
  Scratch() { DDCreateSurface(&g_SD[22], 8, 8, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0); }
  ~Scratch() { DDReleaseSurface(&g_SD[22]); }
};

TEST_P(BattleDraw, TimelineMarkersStandAtTheirTicks) {
  Scratch scratch;
  BattleScene& b = env.battle;
  b.DrawTimeline(70, 40);
  // Limit 27 from x 70: 70 + trunc(500 / 27 x tick).
  EXPECT_TRUE(ShowsCell(162, 40, SampleCellOf(CELL_FRIEND_PLANNED)));
  EXPECT_TRUE(ShowsCell(255, 40, SampleCellOf(CELL_ENEMY_PLANNED)));
  EXPECT_TRUE(ShowsCell(347, 40, SampleCellOf(CELL_FRIEND_PLANNED)));
  EXPECT_TRUE(ShowsCell(440, 40, SampleCellOf(CELL_ENEMY_PLANNED)));
  EXPECT_TRUE(ShowsCell(532, 40, SampleCellOf(CELL_FRIEND_PLANNED)));
  EXPECT_TRUE(ShowsCell(70, 40, SampleCellOf(CELL_TICK_A)));
  b.m_Friend.m_Timeline[0].done = 1;
  b.m_nTick = 27;
  b.DrawTimeline(70, 40);
  EXPECT_TRUE(ShowsCell(162, 40, SampleCellOf(CELL_FRIEND_DONE)));
  EXPECT_TRUE(ShowsCell(570, 40, SampleCellOf(CELL_TICK_A)));

  // No limit: the bar alone.
  b.m_nTimeLimit = 0;
  b.DrawTimeline(70, 40);
  const SampleCell& bar = SampleCellOf(CELL_TIME_BAR);
  EXPECT_TRUE(ShowsColour(&g_BackBuffer, 163, 40 + bar.probeY, bar.colour));
}

TEST_P(BattleDraw, PopupDigitsDropInHighestFirst) {
  Scratch scratch;
  DamagePopup& p = env.battle.m_Enemy.m_Popup;
  p.kind = POPUP_DAMAGE;
  p.value = 120;
  p.active = 1;
  ASSERT_EQ(p.Prepare(), 1);
  // At the enemy's aim rectangle: (512, 288 - 32).
  const int x = 512, y = 256;
  for (int i = 0; i < 4; ++i) env.battle.m_Enemy.StepPopup(&g_BackBuffer);
  const SampleCell one = DigitCell(POPUP_DAMAGE, 1), two = DigitCell(POPUP_DAMAGE, 2),
                   zero = DigitCell(POPUP_DAMAGE, 0);
  EXPECT_TRUE(ShowsCell(x + 8, y - 32, one)) << "the hundreds first, 32 above";
  EXPECT_FALSE(ShowsCell(x + 24, y - 32, two));
  for (int i = 0; i < 26; ++i) env.battle.m_Enemy.StepPopup(&g_BackBuffer);
  DDFillSurface(&g_BackBuffer, SC_BACKDROP);
  env.battle.m_Enemy.StepPopup(&g_BackBuffer);
  EXPECT_TRUE(ShowsCell(x + 8, y, one));
  EXPECT_TRUE(ShowsCell(x + 24, y, two));
  EXPECT_TRUE(ShowsCell(x + 40, y, zero));
  int ended = 0;
  for (int i = 0; i < 40 && !ended; ++i) ended = env.battle.m_Enemy.StepPopup(&g_BackBuffer);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(p.active, 0) << "after 60 frames";

  p = DamagePopup();
  p.kind = POPUP_DAMAGE;
  p.value = 7;
  p.active = 1;
  p.Prepare();
  DDFillSurface(&g_BackBuffer, SC_BACKDROP);
  for (int i = 0; i < 20; ++i) env.battle.m_Enemy.StepPopup(&g_BackBuffer);
  EXPECT_TRUE(ShowsCell(x + 24, y, DigitCell(POPUP_DAMAGE, 7))) << "one digit, centred";
}

TEST_P(BattleDraw, TheFriendFacesRightFromTheMirroredSheet) {
  BattleScene& b = env.battle;
  b.m_Friend.DrawCharaPicture(&g_BackBuffer, 64, 192);
  b.m_Enemy.DrawCharaPicture(&g_BackBuffer, 480, 192);
  // Both are class 1; the figure's eye stands right of its centre.
  const uint32_t eye = ReadRgbAt(&g_BackBuffer, 480 + 2 * 27, 192 + 2 * 13);
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 64 + 2 * (47 - 27), 192 + 2 * 13), eye);
  EXPECT_NE(ReadRgbAt(&g_BackBuffer, 64 + 2 * 27, 192 + 2 * 13), eye);

  // No unit: no picture.
  DDFillSurface(&g_BackBuffer, SC_BACKDROP);
  BattleChara none;
  none.DrawCharaPicture(&g_BackBuffer, 64, 192);
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 64 + 2 * (47 - 27), 192 + 2 * 13), ReadRgbAt(&g_BackBuffer, 0, 0));

  b.m_Friend.m_nDeath = 2;  // fallen: no longer drawn
  DDFillSurface(&g_BackBuffer, SC_BACKDROP);
  b.m_Friend.DrawCharaPicture(&g_BackBuffer, 64, 192);
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 64 + 2 * (47 - 27), 192 + 2 * 13), ReadRgbAt(&g_BackBuffer, 0, 0));
}

// The master index of a band colour shown in the working palette: the entry
// of band 0 whose master colour the working entry now holds.
int MasterOf(const PALETTEENTRY& e) {
  for (int j = 192; j < 240; ++j)
    if (std::memcmp(&g_Palette[j], &e, 3) == 0) return j;
  return -1;
}

TEST_P(BattleDraw, AColourCodePaintsEveryBandAndCyclesTheStrip) {
  Scratch scratch;
  BattleScene& b = env.battle;
  g_ItemTable[2].m_nAnime = 1;
  g_ItemTable[2].m_nColorAnime = COLORANIME_RED;
  b.m_Friend.m_Equip[0] = ItemStack(2, 1);
  b.SetupEffect(b.m_Friend, BATTLECMD_ATTACK, 0);
  EXPECT_EQ(b.m_nEffectX, 512 - 32);
  EXPECT_EQ(b.m_nEffectY, 192);
  EXPECT_EQ(b.m_bEffectRecolour, 1);
  const SampleCell cell = EffectCell(1, 0);  // drawn in band 1
  const int index = cell.colour;
  // Every band shows band 0's colours.
  EXPECT_EQ(MasterOf(g_PaletteWork[index]), index - 8);
  if (draw.bpp() == 8) return;  // the display palette shows the rest
  SD* work = &g_SD[18];
  EXPECT_TRUE(ShowsColour(work, cell.probeX, cell.probeY, MasterOf(g_PaletteWork[index])));
  int changes = 0;
  uint32_t last = ReadRgbAt(work, cell.probeX, cell.probeY);
  for (int step = 0; step < 24; ++step) {
    b.StepEffect();
    // Each pixel shows its master entry in the rotated working palette.
    ASSERT_TRUE(ShowsColour(work, cell.probeX, cell.probeY, MasterOf(g_PaletteWork[index]))) << "step " << step;
    ASSERT_TRUE(ShowsColour(work, 64 + cell.probeX, cell.probeY, MasterOf(g_PaletteWork[EffectCell(1, 1).colour])))
        << "the second cell keeps step, step " << step;
    const uint32_t now = ReadRgbAt(work, cell.probeX, cell.probeY);
    changes += now != last;
    last = now;
  }
  EXPECT_GE(changes, 6) << "a shift every 3 frames";

  // A device loss that left the work surface blank: the strip comes back.
  DDFillRect(work, 0, 0, 128, 96, 0);
  work->bLostContent = 1;
  b.StepEffect();
  EXPECT_EQ(work->bLostContent, 0);
  EXPECT_TRUE(ShowsColour(work, cell.probeX, cell.probeY, MasterOf(g_PaletteWork[index])));
}

INSTANTIATE_TEST_SUITE_P(Modes, BattleDraw, ::testing::ValuesIn(AllDrawModes()),
                         [](const ::testing::TestParamInfo<DrawMode>& i) { return DrawModeName(i.param); });

}  // namespace
