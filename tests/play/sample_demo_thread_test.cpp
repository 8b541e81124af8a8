// The demo play.sh shows without a display, played by the built runtime as a
// player would see it: from the title through a new game, the camp (equip,
// hire, save) and the world map to the first stage. It runs in the normal,
// sanitizer and thread-sanitizer builds; under ThreadSanitizer without music,
// since the synthesiser's own threads are not ours to check.
#include <unistd.h>

#include <map>

#include "data/chara_data.h"
#include "data/game_progress.h"
#include "data/save_slot.h"
#include "tests/play/play_env.h"
#include "tools/samplegame/fixture_game.h"
#include "tools/samplegame/sample_demo.h"
#include "tools/samplegame/sample_game.h"
#include "tools/samplegame/sample_sound.h"

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr int kBgm = 0;
#else
constexpr int kBgm = 1;
#endif

class SampleDemo : public SamplePlayTest {
 protected:
  // The capture of a named shot of the demo.
  Capture Shot(const char* name) {
    for (const SampleDemoShot& s : SampleDemoShots())
      if (std::string(s.name) == name) return ReadCapture(captures_, s.present);
    ADD_FAILURE() << "no shot " << name;
    return Capture();
  }
};

// Where the screens put the cells the demo looks for.
struct Probe {
  const char* shot;
  const char* what;
  int x, y;
  SampleCell cell;
};

std::vector<Probe> DemoProbes() {
  return {
      {"title", "the band", 0, 16, SampleCellOf(CELL_TITLE_BAND)},
      {"title", "the menu picture", 240, 360, SampleCellOf(CELL_TITLE_MENU)},
      {"title", "the hand on はじめから", 208, 360, SampleCellOf(CELL_HAND)},
      {"camp", "the list cursor on ステータス", 64, 192, SampleCellOf(CELL_ARROW)},
      {"camp", "アレン in the party grid", 208, 192, UnitChipCell(1, false)},
      {"camp", "the leader's mark", 224, 192, SampleCellOf(CELL_LEADER)},
      {"equipped", "アレン's face", 16, 16, FaceCell(1)},
      {"equipped", "the sword's icon in the weapon row", 32, 144, LetterIcon('e')},
      {"equipped", "the slot cursor", 16, 144, SampleCellOf(CELL_ARROW)},
      {"hire list", "the hand on ミナ", 0, 128, SampleCellOf(CELL_HAND)},
      {"hire list", "ミナ's face", 24, 64, FaceCell(2)},
      {"hired", "ミナ in the party grid", 240, 192, UnitChipCell(2, false)},
      {"hired", "the list cursor on やとう", 64, 256, SampleCellOf(CELL_ARROW)},
      {"world map", "stage 1, not cleared", 352, 224, WorldEventCell(1, false)},
      {"world map", "the castle, still closed", 480, 224, WorldEventCell(4, true)},
      {"stage 1 offered", "the cursor on このステージにいどむ", 80, 288, SampleCellOf(CELL_ARROW)},
      {"placement", "the cursor on はいち", 32, 192, SampleCellOf(CELL_ARROW)},
      {"placement", "ミナ in the placement grid", 240, 192, UnitChipCell(2, false)},
  };
}

}  // namespace

TEST_F(SampleDemo, PlaysAsThePlayerSeesIt) {
  WriteGameFile("System.ini", SampleSystemIni(kBgm));
  GameRun run;
  run.script = SampleDemoScript();
  run.captureFrames = SampleDemoFrames();
  run.timeoutSeconds = 400;
  GameRunResult r = Play(run);
  ExpectCleanEnd(r);

  std::map<std::string, Capture> shots;
  for (const SampleDemoShot& s : SampleDemoShots()) {
    shots[s.name] = ReadCapture(captures_, s.present);
    EXPECT_TRUE(shots[s.name].ok) << "no capture of " << s.name << " (present " << s.present << ")";
  }
  for (const Probe& p : DemoProbes()) {
    const Capture& c = shots[p.shot];
    EXPECT_TRUE(ShowsCell(c, p.x, p.y, p.cell))
        << p.shot << ": " << p.what << ": " << DescribePixel(c, p.x + p.cell.probeX, p.y + p.cell.probeY);
  }
  // The walker stands in the middle of the world map, in one of its frames.
  const Capture& world = shots["world map"];
  EXPECT_TRUE(ShowsCell(world, 288, 224, WalkerCell(0, 0)) || ShowsCell(world, 288, 224, WalkerCell(0, 1)))
      << DescribePixel(world, 288 + 16, 224 + 18);

  // What the camp saved: the sword on アレン, ミナ hired for 120.
  ASSERT_EQ(chdir(game_.c_str()), 0);
  FillSampleDatabases();
  ASSERT_EQ(LoadGame(0), 1);
  EXPECT_EQ(g_GameProgress.m_nMoney, 500 - 120);
  EXPECT_EQ(g_Party[0].m_nIndex, 1);
  EXPECT_EQ(g_Party[0].m_Equip[0].m_nItem, 2);
  EXPECT_EQ(g_Party[1].m_nIndex, 2);
  EXPECT_EQ(g_GameProgress.GetItemCount(2), 1);
  EXPECT_EQ(g_GameProgress.m_HireList.count(), 2);  // ミナ stays for hire
  ClearFixtureDatabases();
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
}
