#pragma once
// The scene machine: five scenes, each a frame-driven state machine on the game
// thread, owned and switched by g_SceneManager.
//
// g_SceneManager's fields are the game thread's. The main window reads
// m_nCurrent, m_nPrev, m_lpStage and m_lpBattle only while the workers are held
// (SuspendWorkers) or inside a message the game thread sent.
#include <cstddef>

#include "platform/core/types.h"

enum SCENETYPE {
  SCENE_TITLE = 0,
  SCENE_CAMP = 1,
  SCENE_WORLDMAP = 2,
  SCENE_STAGE = 3,
  SCENE_BATTLE = 4,
};
constexpr int SCENE_COUNT = 5;

// Base of the five scenes. Frame is the same body for every scene: input
// repeat and one-shot buttons by the scene's mask, Enter while the state is -1,
// then the handler of m_nState from the scene's table, whose first entry is
// &SceneBase::StateFadeIn and last &SceneBase::StateLeave (both reach the
// scene's overrides). A state outside the table is reported and runs nothing.
class SceneBase {
 public:
  using Handler = void (SceneBase::*)();

  virtual ~SceneBase() = default;
  virtual void Frame();
  virtual void Enter() {}
  virtual void StateFadeIn() {}
  virtual void StateLeave() {}

  int m_nState = -1;  // -1: Enter is still to run
  int m_nStep = 0;    // set to 0 at every state change

 protected:
  template <size_t N>
  SceneBase(int oneShotMask, const Handler (&states)[N])
      : m_nOneShotMask(oneShotMask), m_lpStates(states), m_nStateCount(static_cast<int>(N)) {}
  // A scene's own state as a table entry.
  template <class S>
  static Handler State(void (S::*handler)()) {
    return static_cast<Handler>(handler);
  }

 private:
  int m_nOneShotMask;
  const Handler* m_lpStates;
  int m_nStateCount;
  int m_nReportedState = -1;  // the bad state last reported, so it is reported once
};

// Makes the scene object of one type; null when memory runs out. The scene
// modules fill g_SceneCreate (start-up); a type without one has no scene.
using SceneCreateFn = SceneBase* (*)();
extern SceneCreateFn g_SceneCreate[SCENE_COUNT];

class SceneManager {
 public:
  // One frame on the game thread: pacing (DirectDraw), the frame mark, lost
  // surfaces (DirectDraw), input, the current scene's object and frame, the
  // frame count and its text (TestMode 1), the present. A current type outside
  // the table runs no scene (reported once) and still paces, polls and presents.
  void Frame();
  // Makes the object of `type` exist and, unless m_bKeepScenes, deletes the
  // others. No scene is made for a type outside the table or without a maker;
  // a maker out of memory gives NoMemoryBox and no scene.
  void EnsureScene(int type);
  // Shows the finished back buffer by the back end; a lost Direct3D device is
  // handed to the main window with a sent WM_GAME_RESTORE. Also called by the
  // event thread for the frames it draws itself.
  void PresentFrame();
  // Deletes the five objects in storage order.
  void DeleteAll();

  // The four frame-rate values from the FrameRate setting (start-up). A rate
  // of 0 or less is reported and becomes 60; the fade speed is at least 1, so
  // a fade ends at any rate.
  void SetFrameRate(int frameRate);
  // The object of a type; null for none and for a type outside the table.
  SceneBase* Scene(int type);
  // The end of every scene's leave state, in the frame its fade-out completes:
  // the back buffer filled with colour 16, the scene's own switching (cursor
  // stack, previous type, state, keep flag), and m_nNext made current.
  void FinishLeave(SceneBase& scene, int ownType);

  // Storage order, which is also the order of deletion.
  SceneBase* m_lpTitle = nullptr;
  SceneBase* m_lpCamp = nullptr;
  SceneBase* m_lpStage = nullptr;
  SceneBase* m_lpBattle = nullptr;
  SceneBase* m_lpWorldMap = nullptr;
  int m_nCurrent = 0;
  int m_nNext = 0;
  int m_nPrev = 0;
  int m_bKeepScenes = 0;
  double m_dFrameScale = 0;     // FrameRate × (1/60)
  double m_dFrameScaleInv = 0;  // 60 / FrameRate
  int m_nFrameRate = 0;
  int m_nFadeSpeed = 0;

 private:
  SceneBase** Slot(int type);
  int m_nReportedType = 0;  // the bad type last reported (0 is never bad)
};

extern SceneManager g_SceneManager;

// DirectDraw frame pacing: Sleep(1) until FrameLimiter says the next frame is
// due; at once with Direct3D, which paces in its present.
void WaitNextFrame();

// DirectDraw full screen presents by copying instead of flipping (start-up).
extern int g_bPresentByCopy;
