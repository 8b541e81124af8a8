/*
 * Drives g_SceneManager with fake frame services and tiny scenes, then checks the order of the
 * calls and how scenes are made, entered, kept and deleted. The fakes append text to g_calls, and
 * the scenes count themselves in arrays by type. A test typically sets m_nCurrent or g_leaveFor,
 * runs Frame and compares. All this state is global, so the fixture resets it before each test and
 * deletes the manager's scenes afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/message.h"
#include "platform/window/msgbox.h"
#include "shell/frame_services.h"
#include "shell/scene.h"
#include "shell/window_link.h"
#include "tests/support/report_log.h"
#include "tests/support/temp_dir.h"

namespace {

// What the fake layers were asked to do, in order.
std::vector<std::string> g_calls;
// The fake services read these variables when they are called, so a test can change the back end
// or make a flip fail without installing new services.
int g_backEnd = BACKEND_NONE;
int g_testMode = 0;
bool g_flipOk = true;
int g_limiterWaits = 0;  // FrameLimiter says "not yet" this many times per frame

void Call(const std::string& what) { g_calls.push_back(what); }

// Starts from the default table, so a service not replaced here keeps its default. The
// replacements capture nothing and reach the test only through the globals above.
FrameServices FakeServices() {
  FrameServices s = DefaultFrameServices();
  s.BackEnd = [] { return g_backEnd; };
  s.FrameLimiter = [](unsigned fps) {
    Call("limiter " + std::to_string(fps));
    // Each refusal uses up one count: a value of 2 gives two extra "limiter" entries before the
    // call that lets the frame run.
    if (g_limiterWaits > 0) {
      --g_limiterWaits;
      return false;
    }
    return true;
  };
  s.TimeMark = []() -> DWORD {
    Call("mark");
    return 0;
  };
  s.CountFPS = [](int count) {
    Call("count " + std::to_string(count));
    // Differs from the usual rate of 60, so "fps 59" proves that the printed figure is the one
    // returned here.
    return 59;
  };
  s.DDFlip = [](int rate) {
    Call("flip " + std::to_string(rate));
    return g_flipOk;
  };
  s.DDRestore = [] { Call("restore"); };
  s.DDPresentWindow = [](bool vblank) { Call(vblank ? "window vblank" : "window now"); };
  s.DDPresentFullScreen = [](bool flip) { Call(flip ? "full flip" : "full copy"); };
  s.PrintFPS = [](int fps) { Call("fps " + std::to_string(fps)); };
  s.PollInput = [] { Call("poll"); };
  s.InputRepeatTrigger = [](int mask) { Call("trigger " + std::to_string(mask)); };
  s.FillBackBuffer = [](DWORD pal) { Call("fill " + std::to_string(pal)); };
  s.ClearCursorStack = [] { Call("cursor clear"); };
  s.TestMode = [] { return g_testMode; };
  return s;
}

// Scenes that do what the real ones do at their edges: Enter, the fade-in
// state, one state of their own that leaves for `g_next[type]`, the leave state.
int g_made[SCENE_COUNT];
int g_entered[SCENE_COUNT];
// Kept outside the objects, so a deletion can still be checked once the scene is gone.
int g_deleted[SCENE_COUNT];
int g_leaveFor[SCENE_COUNT];  // -1: stay

// State 0 fades in, state 1 plays and state 2 leaves. StatePlay moves to state 2 when g_leaveFor
// names a target, and StateLeave then hands the switch to FinishLeave. The type is a template
// parameter so that each maker can be a plain function without arguments.
template <int Type>
class TestScene : public SceneBase {
 public:
  // The 3 passed for the title comes back as "trigger 3" in the call log.
  TestScene() : SceneBase(Type == SCENE_STAGE ? 11 : 3, kStates) { ++g_made[Type]; }
  ~TestScene() override { ++g_deleted[Type]; }
  void Enter() override { ++g_entered[Type]; }
  void StateFadeIn() override {
    m_nState = 1;
    m_nStep = 0;
  }
  void StatePlay() {
    if (g_leaveFor[Type] < 0) return;
    g_SceneManager.m_nNext = g_leaveFor[Type];
    // Cleared on use: a stage kept through a battle plays again later and would otherwise leave at
    // once for the same target.
    g_leaveFor[Type] = -1;
    m_nState = 2;
    m_nStep = 0;
  }
  // The fade-out completes at once.
  void StateLeave() override { g_SceneManager.FinishLeave(*this, Type); }

  static const Handler kStates[3];
};
template <int Type>
const SceneBase::Handler TestScene<Type>::kStates[3] = {&SceneBase::StateFadeIn, State(&TestScene::StatePlay),
                                                        &SceneBase::StateLeave};

template <int Type>
SceneBase* Make() {
  return new TestScene<Type>;
}
SceneBase* OutOfMemory() { return nullptr; }

int g_restores = 0;
LRESULT MainProc(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_GAME_RESTORE) ++g_restores;
  return 0;
}

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenTestReportLog();
    g_FrameServices = FakeServices();
    g_calls.clear();
    g_backEnd = BACKEND_NONE;
    g_testMode = 0;
    g_flipOk = true;
    g_limiterWaits = 0;
    g_bPresentByCopy = 0;
    // g_leaveFor has to be -1 and not 0, since StatePlay takes a value of 0 or more as a scene to
    // leave for.
    for (int t = 0; t < SCENE_COUNT; ++t) g_made[t] = g_entered[t] = g_deleted[t] = 0, g_leaveFor[t] = -1;
    g_SceneCreate[SCENE_TITLE] = Make<SCENE_TITLE>;
    g_SceneCreate[SCENE_CAMP] = Make<SCENE_CAMP>;
    g_SceneCreate[SCENE_WORLDMAP] = Make<SCENE_WORLDMAP>;
    g_SceneCreate[SCENE_STAGE] = Make<SCENE_STAGE>;
    g_SceneCreate[SCENE_BATTLE] = Make<SCENE_BATTLE>;
    g_SceneManager = SceneManager{};
    // Has to follow the assignment above, which would otherwise throw the rate away.
    g_SceneManager.SetFrameRate(60);
  }
  void TearDown() override {
    // The next SetUp overwrites the whole manager, and with it the only pointers to scenes still
    // alive, so they are deleted here.
    g_SceneManager.DeleteAll();
    g_FrameServices = DefaultFrameServices();
    for (auto& fn : g_SceneCreate) fn = nullptr;
  }
  // Frames until `type` is current and has run its own state.
  void FramesUntilPlaying(int type) {
    // The fade-in sets state 1, so the Frame after this loop runs StatePlay. The cap of ten frames
    // keeps a scene that never arrives from hanging the run; the checks that follow then fail
    // instead.
    for (int i = 0; i < 10 && !(g_SceneManager.m_nCurrent == type && g_SceneManager.Scene(type) &&
                                g_SceneManager.Scene(type)->m_nState == 1);
         ++i)
      g_SceneManager.Frame();
  }
  TempGameDir dir;
};

}  // namespace

TEST_F(SceneManagerTest, FirstFrameMakesTheTitleAndEntersItOnce) {
  g_SceneManager.Frame();
  ASSERT_NE(g_SceneManager.m_lpTitle, nullptr);
  EXPECT_EQ(g_made[SCENE_TITLE], 1);
  EXPECT_EQ(g_entered[SCENE_TITLE], 1);
  EXPECT_EQ(g_SceneManager.m_lpTitle->m_nState, 1);  // Enter, then the fade-in handler
  g_SceneManager.Frame();
  EXPECT_EQ(g_made[SCENE_TITLE], 1);
  EXPECT_EQ(g_entered[SCENE_TITLE], 1);
  // Without a back end: no pacing, no restore, no present; the title's mask is 3.
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"mark", "poll", "trigger 3", "count 1", "mark", "poll", "trigger 3", "count 1"}));
}

TEST_F(SceneManagerTest, TheStageIsKeptThroughABattleAndResumesWithoutEnter) {
  // Set before any frame has run, so the first Frame makes the world map and not the title.
  g_SceneManager.m_nCurrent = SCENE_WORLDMAP;
  FramesUntilPlaying(SCENE_WORLDMAP);
  g_leaveFor[SCENE_WORLDMAP] = SCENE_STAGE;
  FramesUntilPlaying(SCENE_STAGE);
  SceneBase* stage = g_SceneManager.m_lpStage;
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(g_deleted[SCENE_WORLDMAP], 1);
  EXPECT_EQ(g_SceneManager.m_nPrev, SCENE_WORLDMAP);

  g_leaveFor[SCENE_STAGE] = SCENE_BATTLE;
  FramesUntilPlaying(SCENE_BATTLE);
  EXPECT_EQ(g_SceneManager.m_lpStage, stage);
  EXPECT_EQ(g_SceneManager.m_bKeepScenes, 1);
  // The kept stage is put back to state 0, so its fade-in runs again on return although Enter does
  // not.
  EXPECT_EQ(stage->m_nState, 0);
  EXPECT_EQ(g_SceneManager.m_nPrev, SCENE_STAGE);

  g_leaveFor[SCENE_BATTLE] = SCENE_STAGE;
  g_SceneManager.Frame();  // the battle's play state: leaves
  g_SceneManager.Frame();  // its leave state completes: the stage is current again
  EXPECT_EQ(g_SceneManager.m_nCurrent, SCENE_STAGE);
  EXPECT_EQ(g_SceneManager.m_bKeepScenes, 0);
  // The battle calls FinishLeave from its own handler, so the object must outlive that frame; its
  // deletion waits for the next one.
  EXPECT_EQ(g_deleted[SCENE_BATTLE], 0);
  g_SceneManager.Frame();  // the first frame after the battle left deletes it
  EXPECT_EQ(g_deleted[SCENE_BATTLE], 1);
  EXPECT_EQ(g_SceneManager.m_lpBattle, nullptr);
  EXPECT_EQ(g_SceneManager.m_lpStage, stage);
  EXPECT_EQ(g_made[SCENE_STAGE], 1);
  EXPECT_EQ(g_entered[SCENE_STAGE], 1);
  EXPECT_EQ(g_SceneManager.m_nPrev, SCENE_BATTLE);
  EXPECT_EQ(stage->m_nState, 1);  // resumed through state 0

  g_leaveFor[SCENE_STAGE] = SCENE_WORLDMAP;
  FramesUntilPlaying(SCENE_WORLDMAP);
  EXPECT_EQ(g_deleted[SCENE_STAGE], 1);
  // The first world map was deleted when the stage took over, so going back enters a second one,
  // unlike the stage, which was kept.
  EXPECT_EQ(g_entered[SCENE_WORLDMAP], 2);
}

TEST_F(SceneManagerTest, LeaveStatesFillClearTheCursorAndSwitch) {
  struct Case {
    int from, to;
    std::vector<std::string> calls;
    // Each row starts from state 2, so a 2 here means the state was left alone. Only the stage
    // leaving for a battle gets 0, ready to fade in again; the remaining rows get -1.
    int stateAfter;
    int keepAfter;
  } cases[] = {
      {SCENE_TITLE, SCENE_WORLDMAP, {"fill 16", "cursor clear"}, 2, 0},
      {SCENE_CAMP, SCENE_WORLDMAP, {"fill 16"}, -1, 0},
      {SCENE_WORLDMAP, SCENE_CAMP, {"fill 16", "cursor clear"}, 2, 0},
      {SCENE_STAGE, SCENE_WORLDMAP, {"fill 16"}, -1, 0},
      {SCENE_STAGE, SCENE_BATTLE, {"fill 16"}, 0, 1},
      {SCENE_BATTLE, SCENE_STAGE, {"fill 16"}, -1, 0},
  };
  for (const Case& c : cases) {
    // A running battle has the flag at 1, because the stage set it on leaving. Starting the battle
    // row that way shows that FinishLeave clears it.
    g_SceneManager.m_bKeepScenes = c.from == SCENE_BATTLE ? 1 : 0;
    g_SceneManager.m_nCurrent = c.from;
    g_SceneManager.m_nNext = c.to;
    // Made through the table but not stored in the manager, so this loop owns the scene and
    // deletes it.
    SceneBase* scene = g_SceneCreate[c.from]();
    scene->m_nState = 2;
    scene->m_nStep = 5;
    g_calls.clear();
    g_SceneManager.FinishLeave(*scene, c.from);
    EXPECT_EQ(g_calls, c.calls) << c.from << " -> " << c.to;
    EXPECT_EQ(scene->m_nState, c.stateAfter) << c.from << " -> " << c.to;
    EXPECT_EQ(g_SceneManager.m_bKeepScenes, c.keepAfter) << c.from << " -> " << c.to;
    EXPECT_EQ(g_SceneManager.m_nPrev, c.from);
    EXPECT_EQ(g_SceneManager.m_nCurrent, c.to);
    delete scene;
  }
}

TEST_F(SceneManagerTest, FrameRateValues) {
  struct Case {
    int rate;
    double scale, inverse;
    // Follows 600 / rate in whole numbers, but not below 1: 45 gives 13, while 601 would give 0
    // and is raised to 1.
    int fade;
    // Rates of 0 and -5 are replaced by 60 and logged, which keeps the inverse finite; 1000 is
    // taken as given.
    int rateAfter;
  } cases[] = {
      {60, 1.0, 1.0, 10, 60},
      {120, 2.0, 0.5, 5, 120},
      {45, 0.75, 60.0 / 45, 13, 45},
      {30, 0.5, 2.0, 20, 30},
      {601, 601 * (1.0 / 60), 60.0 / 601, 1, 601},
      {1000, 1000 * (1.0 / 60), 0.06, 1, 1000},
      {0, 1.0, 1.0, 10, 60},
      {-5, 1.0, 1.0, 10, 60},
  };
  for (const Case& c : cases) {
    g_SceneManager.SetFrameRate(c.rate);
    EXPECT_DOUBLE_EQ(g_SceneManager.m_dFrameScale, c.scale) << c.rate;
    EXPECT_DOUBLE_EQ(g_SceneManager.m_dFrameScaleInv, c.inverse) << c.rate;
    EXPECT_EQ(g_SceneManager.m_nFadeSpeed, c.fade) << c.rate;
    EXPECT_EQ(g_SceneManager.m_nFrameRate, c.rateAfter) << c.rate;
  }
  std::vector<std::string> lines = ReportLogLines();
  EXPECT_EQ(lines, (std::vector<std::string>{"err FrameRate [0] : 60", "err FrameRate [-5] : 60"}));
}

TEST_F(SceneManagerTest, ATypeOutsideTheTableRunsNoSceneButPacesPollsAndPresents) {
  g_backEnd = BACKEND_DDRAW_WINDOW;
  g_SceneManager.Frame();  // the title exists now
  g_SceneManager.m_nCurrent = 7;
  g_limiterWaits = 2;
  g_calls.clear();
  g_SceneManager.Frame();
  g_SceneManager.Frame();
  EXPECT_EQ(g_SceneManager.m_lpTitle, nullptr);  // deleted as any other type
  EXPECT_EQ(g_deleted[SCENE_TITLE], 1);
  // There is no "trigger" entry, because its mask comes from a scene and none is running.
  std::vector<std::string> frame{"limiter 60", "mark", "restore", "poll", "count 1", "window vblank"};
  // Both refusals fall within the first Frame: it asks the limiter again until it agrees, and
  // repeats nothing else of the frame.
  std::vector<std::string> expected{"limiter 60", "limiter 60"};
  expected.insert(expected.end(), frame.begin(), frame.end());
  expected.insert(expected.end(), frame.begin(), frame.end());
  EXPECT_EQ(g_calls, expected);
  g_SceneManager.m_nCurrent = -1;
  g_SceneManager.Frame();
  // Two frames with type 7 leave a single line; the report comes again only because the value
  // changed to -1.
  EXPECT_EQ(ReportLogLines(), (std::vector<std::string>{"err Scene type [7]", "err Scene type [-1]"}));
}

TEST_F(SceneManagerTest, FrameRateTextOnlyInTestModeOne) {
  g_SceneManager.m_nCurrent = 7;
  g_testMode = 1;
  g_SceneManager.Frame();
  EXPECT_EQ(g_calls.back(), "fps 59");
  g_testMode = 0;
  g_calls.clear();
  g_SceneManager.Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"mark", "poll", "count 1"}));
}

TEST_F(SceneManagerTest, PresentByBackEnd) {
  struct Case {
    int backEnd;
    int rate;
    int byCopy;
    // In these rows Direct3D flips at the given rate whatever byCopy says. A window waits for the
    // vertical blank at 60 but not at 61. Full screen flips at 60 with byCopy 0 and copies
    // otherwise.
    const char* call;
  } cases[] = {
      {BACKEND_DIRECT3D, 60, 0, "flip 60"},           {BACKEND_DIRECT3D, 144, 1, "flip 144"},
      {BACKEND_DDRAW_WINDOW, 60, 0, "window vblank"}, {BACKEND_DDRAW_WINDOW, 61, 0, "window now"},
      {BACKEND_DDRAW_FULL, 60, 0, "full flip"},       {BACKEND_DDRAW_FULL, 60, 1, "full copy"},
      {BACKEND_DDRAW_FULL, 75, 0, "full copy"},
  };
  for (const Case& c : cases) {
    g_backEnd = c.backEnd;
    g_SceneManager.SetFrameRate(c.rate);
    g_bPresentByCopy = c.byCopy;
    g_calls.clear();
    g_SceneManager.PresentFrame();
    EXPECT_EQ(g_calls, std::vector<std::string>{c.call}) << c.backEnd << " " << c.rate << " " << c.byCopy;
  }
  g_backEnd = BACKEND_NONE;
  g_calls.clear();
  g_SceneManager.PresentFrame();
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(SceneManagerTest, ALostDeviceSendsOneRestorePerFailedPresent) {
  HWND w = CreateMessageWindow(MainProc);
  SetMainWindowHandle(w);
  g_restores = 0;
  g_backEnd = BACKEND_DIRECT3D;
  g_flipOk = false;
  g_SceneManager.PresentFrame();
  // The count is read without taking messages from the queue, so the restore has to be sent, not
  // posted.
  EXPECT_EQ(g_restores, 1);
  g_flipOk = true;
  g_SceneManager.PresentFrame();
  EXPECT_EQ(g_restores, 1);
  // The handle is cleared before the window is destroyed, so nothing is directed at a window that
  // no longer exists.
  SetMainWindowHandle(nullptr);
  DestroyWindow(w);
  ClearPendingClose();
}

TEST_F(SceneManagerTest, AStateOutsideTheTableIsReportedOnceAndRunsNothing) {
  g_SceneManager.Frame();
  SceneBase* title = g_SceneManager.m_lpTitle;
  title->m_nState = 3;  // the table has 3 entries
  g_calls.clear();
  g_SceneManager.Frame();
  g_SceneManager.Frame();
  title->m_nState = -4;
  g_SceneManager.Frame();
  // State 3 lasts two frames yet gives one line, and -4 gives its own. The number in parentheses
  // is the size of the state table.
  EXPECT_EQ(ReportLogLines(), (std::vector<std::string>{"err Scene state [3] ( 3 )", "err Scene state [-4] ( 3 )"}));
  EXPECT_EQ(g_calls.size(), 3u * 4u);  // mark, poll, trigger, count: no handler ran
}

TEST_F(SceneManagerTest, AMakerOutOfMemoryGivesTheBoxAndNoScene) {
  HWND w = CreateMessageWindow(MainProc);
  SetMainWindowHandle(w);
  MessageBoxTakeRecord();
  g_SceneCreate[SCENE_TITLE] = OutOfMemory;
  g_SceneManager.Frame();
  EXPECT_EQ(g_SceneManager.m_lpTitle, nullptr);
  std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "メモリが不足しています！");
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CLOSE);
  g_SceneManager.Frame();  // frames go on without a scene
  // With no scene stored, the next frame tries the maker again, and its failure brings one more
  // box.
  EXPECT_EQ(MessageBoxTakeRecord().size(), 1u);
  SetMainWindowHandle(nullptr);
  DestroyWindow(w);
  ClearPendingClose();
}
