// The event runner: which pages match a timing, and the run of each on the
// event thread while the game thread waits in RunEvents and plays the sounds
// and music the page asks for.
#include <cstring>
#include <string>

#include "data/event_cmd.h"
#include "data/game_progress.h"
#include "data/value_op.h"
#include "game/scene_sound.h"
#include "game/stage/stage_scene.h"
#include "media/music/bgm.h"
#include "platform/core/clock.h"
#include "platform/window/message.h"
#include "shell/frame_services.h"
#include "shell/helpers.h"
#include "shell/log.h"
#include "shell/thread.h"
#include "shell/window_link.h"

namespace {
// A pass that keeps finding pages (each event's pages making the next match)
// ends here.
constexpr int kPassPageLimit = 100000;
// On the event thread, decide and cancel report once per press; the other
// buttons read as held.
constexpr int kEventOneShotMask = 3;

bool IsHolderTiming(int timing) {
  return timing == EVENTTIMING_HOLDER_ACTIONEND || timing == EVENTTIMING_HOLDER_SPECIALCMD;
}
bool IsHolderBattleTiming(int timing) {
  return timing >= EVENTTIMING_HOLDER_BATTLESTART && timing <= EVENTTIMING_HOLDER_BATTLELOST;
}

// The stage whose runner started the event thread: the thread's routine takes
// no argument, and the runner waits until it has returned.
StageScene* s_runningStage = nullptr;

void EventThreadProc() { s_runningStage->EventThreadMain(); }
}  // namespace

// ---------------------------------------------------------------- the pass

int StageScene::RunEvents(CharaData* unit, int timing) {
  m_nTiming = timing;
  if (IsHolderTiming(timing) && (!unit || !unit->m_lpEvent)) return 0;
  if (IsHolderBattleTiming(timing) &&
      (!m_lpBattleFriend || !m_lpBattleEnemy || (!m_lpBattleFriend->m_lpEvent && !m_lpBattleEnemy->m_lpEvent)))
    return 0;
  for (Event& e : g_StageData.m_Events) e.m_bRan = 0;
  Thread& thread = *m_lpEventThread;
  for (int pages = 0; pages < kPassPageLimit; ++pages) {
    if (!FindEventPage(unit, timing)) return m_nResult;
    s_runningStage = this;
    if (!thread.Start(EventThreadProc)) {
      // Closed: shut-down has begun, and no page starts any more. Otherwise
      // the page counts as run and the search goes on.
      if (thread.IsClosed()) return m_nResult;
      m_lpEvent->m_bRan = 1;
      continue;
    }
    // Requests still listed when the page has ended are served before the
    // handle is closed: the main window plays stage music only while the
    // event thread has one.
    for (bool ended = false; !ended;) {
      ended = thread.WaitRequestOrEnd();
      ThreadMsg msg;
      while (thread.TakeMsg(msg)) ServeEventRequest(msg);
    }
    thread.CloseHandle();
    if (m_nResult == STAGERESULT_CLEAR) {
      SetState(STAGE_CLEAR);
      return m_nResult;
    }
    if (m_nResult == STAGERESULT_GAMEOVER) {
      SetState(STAGE_GAMEOVER);
      return m_nResult;
    }
    m_lpEvent->m_bRan = 1;
  }
  return m_nResult;
}

void StageScene::ServeEventRequest(const ThreadMsg& msg) {
  switch (msg.m_nKind) {
    case THREADMSG_STAGEBGM:
      // The name as it was when the page asked: the page may have changed it
      // again since.
      Bgm.SetFile(BGM_STAGE, msg.m_strText.c_str());
      SendMessage(g_hWnd.load(), WM_GAME_BGM, 0, BGM_STAGE);
      break;
    case THREADMSG_SE: PlaySE(msg.m_nParam1); break;
  }
}

// ---------------------------------------------------------------- the event thread

void StageScene::EventThreadMain() {
  m_nCmdStep = 0;
  int index = 0;
  for (;;) {
    WorkerHoldPoint();
    MSG m;
    while (PeekMessage(&m, PM_REMOVE))
      if (m.message == WM_QUIT) {
        ECLogF("thEvent WM_QUIT");
        return;
      }
    if (!g_bActive.load()) {
      Sleep(1);
      continue;
    }
    while (!g_FrameServices.FrameLimiter(static_cast<unsigned>(g_SceneManager.m_nFrameRate))) Sleep(1);
    g_FrameServices.PollInput();
    g_FrameServices.InputRepeatTrigger(kEventOneShotMask);
    if (index >= m_lpPage->m_Acts.count()) return;
    m_lpAct = &m_lpPage->m_Acts[index];
    if (RunCommand()) {
      if (m_nResult != STAGERESULT_RUNNING) return;
      ++index;
      m_nCmdStep = 0;
    }
    g_SceneManager.PresentFrame();
  }
}

// ---------------------------------------------------------------- matching

int StageScene::FindEventPage(CharaData* unit, int timing) {
  m_lpPage = nullptr;
  for (Event& e : g_StageData.m_Events) {
    if (e.m_bRan) continue;
    m_lpEvent = &e;
    for (EventPage& page : e.m_Pages) {
      m_lpPage = &page;
      if (!CheckPageCond(&page, &e) || page.m_nTiming != timing) continue;
      if (IsHolderTiming(timing) && unit->m_lpEvent.get() != &e) continue;
      if (IsHolderBattleTiming(timing) && m_lpBattleFriend->m_lpEvent.get() != &e &&
          m_lpBattleEnemy->m_lpEvent.get() != &e)
        continue;
      if (CheckPlaceCond(unit, &e, &page, &m_MatchUnits)) return 1;
    }
  }
  return 0;
}

int StageScene::CheckPageCond(const EventPage* page, const Event* event) const {
  if (page->m_nTurn != 0 && page->m_nTurn != m_nTurn) return 0;
  if (page->m_bEventVarTest &&
      !CompareValue(event->m_nVar, page->m_nEventVarValue, static_cast<COMPARE>(page->m_nEventVarCompare)))
    return 0;
  if (page->m_nVarIndex != 0 && !CompareValue(g_GameProgress.m_Var.at(page->m_nVarIndex), page->m_nVarValue,
                                              static_cast<COMPARE>(page->m_nVarCompare)))
    return 0;
  if (page->m_bNotOnReplay && m_bReplay) return 0;
  return 1;
}

int StageScene::CheckPlaceCond(CharaData* unit, Event* event, const EventPage* page, Vector<CharaData*>* list) {
  // Without a place condition the list keeps the units an earlier page
  // matched: a status command of this page acts on those.
  if (page->m_nPlaceCond == EVENTPLACECOND_NONE) return 1;
  int found = CollectPlaceUnits(list, unit, event, page->m_nPlaceCond, page->m_nCharKind, page->m_nGroup);
  if (page->m_nPresence == EVENTPRESENCE_NOTFOUND) {
    found = !found;
    if (list) list->clear();
  }
  return found;
}

int StageScene::CollectPlaceUnits(Vector<CharaData*>* list, CharaData* unit, Event* event, int place, int kind,
                                  int group) {
  if (list) list->clear();
  if (place == EVENTPLACECOND_NONE) return 1;
  switch (kind) {
    case EVENTCHARKIND_ANY: {
      const int friends = CollectListPlace(list, m_PlacedUnits, event, place, group);
      if (friends && !list) return 1;
      return CollectListPlace(list, m_Enemies, event, place, group) || friends;
    }
    case EVENTCHARKIND_FRIEND: return CollectListPlace(list, m_PlacedUnits, event, place, group);
    case EVENTCHARKIND_ENEMY: return CollectListPlace(list, m_Enemies, event, place, group);
    case EVENTCHARKIND_ACTING: return CheckUnitPlace(list, unit, event, place, group);
    case EVENTCHARKIND_LEADER: return CheckUnitPlace(list, m_lpLeader, event, place, group);
    case EVENTCHARKIND_HOLDER: return CheckUnitPlace(list, event->m_lpHolder.get(), event, place, group);
  }
  return 0;
}

template <class Unit>
int StageScene::CollectListPlace(Vector<CharaData*>* list, const Vector<Unit*>& units, const Event* event, int place,
                                 int group) const {
  int found = 0;
  for (Unit* u : units) {
    if (!MatchesPlace(u, event, place, group)) continue;
    if (!list) return 1;
    list->push_back(u);
    found = 1;
  }
  return found;
}

int StageScene::CheckUnitPlace(Vector<CharaData*>* list, CharaData* unit, const Event* event, int place,
                               int group) const {
  if (!MatchesPlace(unit, event, place, group)) return 0;
  if (list) list->push_back(unit);
  return 1;
}

int StageScene::MatchesPlace(const CharaData* unit, const Event* event, int place, int group) const {
  if (!IsActiveOnMap(unit)) return 0;
  switch (place) {
    case EVENTPLACECOND_MAP: return 1;
    case EVENTPLACECOND_EVENTCELL: return IsOnEventCell(unit, event);
    case EVENTPLACECOND_GROUP: return IsInCells(unit, group);
  }
  return 0;
}

int StageScene::IsOnEventCell(const CharaData* unit, const Event* event) const {
  return unit->m_nX == event->m_nX && unit->m_nY == event->m_nY;
}

int StageScene::IsInCells(const CharaData* unit, int group) const {
  // One-group stages can leave a page or command pointing at group 1.
  if (group < 0 || group >= g_StageData.m_Groups.count()) return 0;
  return IsXYInList(unit->m_nX, unit->m_nY, g_StageData.m_Groups[group].m_Cells);
}

int StageScene::GetSpecialCmdName(CharaData* unit, char* out, int size) {
  for (Event& e : g_StageData.m_Events)
    for (const EventPage& page : e.m_Pages) {
      if (!CheckPageCond(&page, &e)) continue;
      if (page.m_nTiming != EVENTTIMING_ALLY_SPECIALCMD && page.m_nTiming != EVENTTIMING_HOLDER_SPECIALCMD) continue;
      if (!CheckPlaceCond(unit, &e, &page, nullptr)) continue;
      std::string name = page.m_strSpecialCmd;
      CutAtCharBoundary(name, size > 0 ? static_cast<size_t>(size - 1) : 0);
      if (size > 0) std::memcpy(out, name.c_str(), name.size() + 1);
      return 1;
    }
  return 0;
}

EventPage* StageScene::FirstActivePage(Event* event) {
  for (EventPage& page : event->m_Pages)
    if (CheckPageCond(&page, event)) return &page;
  return nullptr;
}

// ---------------------------------------------------------------- links and the timing wrappers

void StageScene::LinkHeldEvents() {
  for (FriendData& f : g_Party) f.m_lpEvent = nullptr;
  for (EnemyData* e : m_Enemies) e->m_lpEvent = nullptr;
  for (Event& ev : g_StageData.m_Events) ev.m_lpHolder = nullptr;
  // By coordinates: an enemy of a switched-off group standing on the cell
  // takes the event too, and the friend keeps its link as well.
  auto onCell = [](const CharaData* u, const Event& ev) { return u->m_nX == ev.m_nX && u->m_nY == ev.m_nY; };
  for (Event& ev : g_StageData.m_Events) {
    if (!ev.m_bHeld) continue;
    for (CharaData* u : m_PlacedUnits)
      if (onCell(u, ev)) {
        u->m_lpEvent = &ev;
        ev.m_lpHolder = u;
        break;
      }
    for (EnemyData* u : m_Enemies)
      if (onCell(u, ev)) {
        u->m_lpEvent = &ev;
        ev.m_lpHolder = u;
        break;
      }
  }
}

int StageScene::ActionEndEvent(CharaData* unit) {
  unit->m_bActed = 1;
  const int timings[] = {unit->m_bEnemy ? EVENTTIMING_ENEMY_ACTIONEND : EVENTTIMING_ALLY_ACTIONEND,
                         EVENTTIMING_ANY_ACTIONEND, EVENTTIMING_HOLDER_ACTIONEND};
  for (int t : timings)
    if (RunEvents(unit, t)) return 1;
  return 0;
}

int StageScene::TurnStartEvent(int side) {
  if (RunEvents(nullptr, side ? EVENTTIMING_ENEMY_TURNSTART : EVENTTIMING_ALLY_TURNSTART)) return 1;
  return RunEvents(nullptr, EVENTTIMING_ANY_TURNSTART) ? 1 : 0;
}

int StageScene::TurnEndEvent(int side) {
  if (side == 0) {
    for (FriendData& f : g_Party)
      if (f.m_nClass != 0) f.m_bActed = 0;
    m_bPlayerPhase = 0;
    if (RunEvents(nullptr, EVENTTIMING_ALLY_TURNEND) || RunEvents(nullptr, EVENTTIMING_ANY_TURNEND)) return 1;
    return 0;
  }
  for (EnemyData* e : m_Enemies) e->m_bActed = 0;
  m_bPlayerPhase = 1;
  if (RunEvents(nullptr, EVENTTIMING_ENEMY_TURNEND) || RunEvents(nullptr, EVENTTIMING_ANY_TURNEND)) return 1;
  ++m_nTurn;
  return 0;
}
