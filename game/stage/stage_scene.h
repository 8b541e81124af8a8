#pragma once
// The stage scene: the turn-based battle on a grid map, a frame-driven state
// machine of 30 states over SceneBase. This header is shared by every file of
// the stage: the state and step numbers, the menu codes, the window table and
// the scene object, whose members are grouped by the file that owns them.
//
// Threads: everything runs on the game thread, except while an event page runs
// (RunEvents): then the event thread reads, changes and draws the scene and the
// game thread only waits and serves its requests, so no lock guards the scene.
#include "data/chara_data.h"
#include "data/enemy_data.h"
#include "data/event_data.h"
#include "data/stage_data.h"
#include "data/system_data.h"
#include "game/battle/battle_handover.h"
#include "game/cursor_stack.h"
#include "game/shop_window.h"
#include "game/window_pos.h"
#include "media/input/input.h"
#include "shell/scene.h"
#include "shell/thread.h"
#include "shell/vector.h"

struct SD;

// Values of m_nState. 24 to 26 are never entered.
enum STAGESTATE {
  STAGE_RESUME = 0,  // fade-in: entry from the world map, or back from a battle
  STAGE_PLACEMENU = 1,
  STAGE_PLACE = 2,
  STAGE_SWAP = 3,
  STAGE_REMOVE = 4,
  STAGE_VIEWMAP = 5,
  STAGE_VIEWCOND = 6,  // conditions window from the placement menu
  STAGE_START = 7,
  STAGE_TURNBACK = 8,
  STAGE_CURSOR = 9,
  STAGE_MOVE = 10,  // move, then the unit command menu
  STAGE_SPECIALCMD = 11,
  STAGE_ATTACK = 12,
  STAGE_ACTIONEND = 13,
  STAGE_SKILL = 14,
  STAGE_ITEM = 15,
  STAGE_SYSMENU = 16,
  STAGE_SEARCH = 17,
  STAGE_VIEWCOND2 = 18,  // conditions window from the system menu
  STAGE_ITEMLIST = 19,
  STAGE_TURNEND = 20,
  STAGE_BEFOREBATTLE = 21,
  STAGE_ENEMYTURN = 22,
  STAGE_ENEMYAI = 23,
  STAGE_CLEAR = 27,
  STAGE_GAMEOVER = 28,
  STAGE_LEAVE = 29,
};
constexpr int STAGESTATE_COUNT = 30;

// Steps inside the states (m_nStep). A state change sets the step to 0, which
// is each state's on-entry work; a return that lands on a later step of another
// state (the unit command menu after a cancelled skill, the conditions window's
// way back) names it here, so every stage file agrees on the numbers.
enum STAGESTEP {
  STEP_ENTRY = 0,
  // STAGE_PLACEMENU, STAGE_SYSMENU: the menu itself (no on-entry work).
  STEP_MENU = 0,
  // STAGE_PLACE
  STEP_PLACE_PICK = 1,  // choose the unit in the party grid
  STEP_PLACE_CELL = 2,  // choose its cell on the map
  // STAGE_SWAP
  STEP_SWAP_FIRST = 1,
  STEP_SWAP_SECOND = 2,
  // STAGE_REMOVE
  STEP_REMOVE_BROWSE = 1,
  // STAGE_VIEWMAP
  STEP_VIEWMAP_BROWSE = 1,
  STEP_VIEWMAP_SKILLS = 2,
  // STAGE_VIEWCOND, STAGE_VIEWCOND2
  STEP_COND_LIST = 1,
  STEP_COND_LOOK = 2,
  STEP_COND_SKILLS = 3,
  // STAGE_START
  STEP_START_NOTICE = 1,
  STEP_START_CONFIRM = 2,
  // STAGE_TURNBACK, STAGE_TURNEND
  STEP_CONFIRM = 1,
  // STAGE_CURSOR
  STEP_CURSOR_BROWSE = 1,
  STEP_CURSOR_SKILLS = 2,
  STEP_CURSOR_RANGE = 3,
  // STAGE_MOVE
  STEP_MOVE_MOVE = 1,
  STEP_MOVE_MENU = 2,  // the unit command menu; skill, item and attack cancel back here
  // STAGE_ATTACK
  STEP_ATTACK_CHOOSE = 1,
  // STAGE_ENEMYAI: set-up, then four timed waits
  STEP_AI_RANGES = 1,
  STEP_AI_MOVED = 2,
  STEP_AI_TARGET = 3,
  STEP_AI_COMMIT = 4,
  // STAGE_CLEAR, STAGE_GAMEOVER
  STEP_END_SLIDE = 1,
  STEP_END_STILL = 2,
  // STAGE_SKILL, STAGE_ITEM
  STEP_USE_LIST = 1,
  STEP_USE_TARGET = 2,
  // STAGE_ITEMLIST
  STEP_ITEMLIST_LIST = 1,
};

// m_nResult.
enum STAGERESULT { STAGERESULT_RUNNING = 0, STAGERESULT_CLEAR = 1, STAGERESULT_GAMEOVER = 2 };

// The menu codes; deciding on one enters state code + 2, + 11 or + 17.
enum PLACECMD {
  PLACECMD_PLACE,
  PLACECMD_SWAP,
  PLACECMD_REMOVE,
  PLACECMD_VIEWMAP,
  PLACECMD_VIEWCOND,
  PLACECMD_START,
  PLACECMD_TURNBACK
};
enum UNITCMD { UNITCMD_SPECIAL, UNITCMD_ATTACK, UNITCMD_WAIT, UNITCMD_SKILL, UNITCMD_ITEM };
enum SYSCMD { SYSCMD_SEARCH, SYSCMD_VIEWCOND, SYSCMD_ITEMS, SYSCMD_TURNEND };
constexpr int PLACECMD_STATE_BASE = 2;
constexpr int UNITCMD_STATE_BASE = 11;
constexpr int SYSCMD_STATE_BASE = 17;

// The labels, 32-byte CP932 rows. Row 0 of the unit menu is the special
// command's name, written when the menu is built.
constexpr int MENU_LABEL_BYTES = 32;
extern char g_szPlaceCmdLabel[PLACECMD_COUNT][MENU_LABEL_BYTES];
extern char g_szUnitCmdLabel[UNITCMD_COUNT][MENU_LABEL_BYTES];
extern char g_szSysCmdLabel[SYSCMD_COUNT][MENU_LABEL_BYTES];

// The stage's window places (only x and y are read).
enum STAGEWINDOW {
  SWIN_PLACEMENU = 0,
  SWIN_PARTYGRID = 1,
  SWIN_MONEY = 2,
  SWIN_UNITMENU = 3,
  SWIN_SYSMENU = 4,
  SWIN_CONDITIONS = 5,
  SWIN_UNITINFO = 6,
  SWIN_SKILLLIST = 7,
  SWIN_ITEMUSE = 8,
  SWIN_ITEMLIST = 9,
  SWIN_LAND = 10,
  SWIN_COUNT = 12,
};
extern WindowPos StageWindowPos[SWIN_COUNT];
void InitStageWindowPos();

// The view shows 20 x 15 cells; the cursor cell is always view cell (9, 7).
constexpr int VIEW_COLS = 20;
constexpr int VIEW_ROWS = 15;
constexpr int VIEW_CURSOR_COL = 9;
constexpr int VIEW_CURSOR_ROW = 7;
constexpr int CELL_PIXELS = 32;
constexpr int GROUP_SWITCH_COUNT = 101;
enum SKILLVIEW { SKILLVIEW_DRAW = 0, SKILLVIEW_IDLE = 1, SKILLVIEW_CLOSED = 2 };
// The rows of the conditions window.
constexpr int CONDITION_ROWS = 18;

class StageScene : public SceneBase, public BattleHandover {
 public:
  StageScene();
  ~StageScene() override;
  StageScene(const StageScene&) = delete;
  StageScene& operator=(const StageScene&) = delete;

  // --- stage_scene.cpp: entry, resume after a battle, leave ---
  // First frame, only on entry from the world map: music, the stage sheets,
  // the menus from System.dat, the grids, the party reset, the enemies on
  // their cells, the cursor on the placement group.
  void Enter() override;
  // Entry 0 of the table (SceneBase's fade-in slot).
  void StateFadeIn() override { StateResume(); }
  void StateResume();
  // Entry 29: fade out, then keep the object for a battle or let it go.
  void StateLeave() override;
  // A state change: the new state at `step` (0, its on-entry work, unless a
  // return lands on a named later step).
  void SetState(int state, int step = STEP_ENTRY) {
    m_nState = state;
    m_nStep = step;
  }
  void StartStageMusic();
  void PlaceEnemiesAtEntry();
  void ResumeAfterBattle();
  // The after-battle timings in their order; 1 when one of them ended the stage.
  int RunAfterBattleEvents();

  // --- stage_map.cpp: view, cursor, unit and cell helpers ---
  void CentreViewOn(const CursorRec& level);
  void CursorToViewCentre(CursorStack& stack);
  // The cell is clamped into the map first, so data with negative or outside
  // cells never puts the cursor off the map.
  void SetCursorCell(CursorStack& stack, int x, int y);
  // One step (three while button 3 is held) by the repeated direction bits,
  // held inside the map; plays the cursor sound for both axes.
  void MoveMapCursor(CursorStack& stack, const InputState& input);
  // Cancel on a level pushed for this step: the cancel sound, the level popped
  // and `state` at `step` (true); false without cancel.
  bool CancelledTo(int state, int step = STEP_ENTRY);
  // Friends need a class: a party slot freed during the stage is never on the map.
  int IsOnMap(const CharaData* unit) const;
  int IsGroupOn(const CharaData* unit) const;
  int IsActiveOnMap(const CharaData* unit) const;
  int CanAct(const CharaData* unit) const;
  int IsOpponent(const CharaData* target, const CharaData* actor) const;
  CharaData* UnitAtCursor(CursorStack& stack) const;
  CharaData* UnitAtPoint(int x, int y) const;
  // The first grid index holding a friend with the leader flag; -1 for none.
  int FindLeaderOnMap() const;
  void PutUnit(CharaData* unit, int x, int y);
  // 0 when `grid` is given and is not above 0 at the cell, or another unit
  // stands there; else the unit's old cell (if it holds the unit) is cleared
  // and the unit put on the new one.
  int MoveUnit(CharaData* unit, int x, int y, const Vector<int>* grid);
  void RemoveUnit(CharaData* unit) override;
  // The free cell nearest to (x, y) in four-neighbour steps (ties: up, down,
  // left, right from each cell); 1 when the unit stands on a cell afterwards.
  int PlaceAtNearestFree(CharaData* unit, int x, int y);
  // The depth-first search behind PlaceAtNearestFree; leaves its answer in
  // m_nSearchBestX/Y and m_nSearchBest.
  void SearchFreeCell(int x, int y, int budget);
  // Cell index helpers over the grids (MapIndex clamps).
  bool IsInMap(int x, int y) const;

  // --- stage_place.cpp: placement before the stage starts ---
  void StatePlaceMenu();
  void StatePlace();
  void StateSwap();
  void StateRemove();
  void StateViewMap();
  // 1 when done, 0 when refused (not a placement cell, or an enemy there).
  int PlaceUnit(CharaData* unit, int x, int y);
  // 1 when the unit was on the grid.
  int TakeOffGrid(CharaData* unit);
  bool IsPlaceCell(int x, int y) const;
  // The map under the placement's cursor: stage, placement cells, units, the
  // first swap cell's frame when given, the map cursor, the unit's panel and
  // the land window.
  void DrawPlacementMap(const CursorRec* swapFirst);

  // --- stage_conditions.cpp: the conditions window (states 6 and 18) ---
  void StateViewCond();
  void FillConditionRows();
  // The cell a condition line points at (its target, or the view centre for
  // one that is not on the map).
  MapPoint ConditionCell(const StageTarget& line) const;
  void DrawConditionLook();
  void DrawConditions();

  // --- stage_heal.cpp: map skill and item use, the inventory view ---
  void StateSkill();
  void StateItem();
  void StateItemList();
  int CanUseSkillOnMap(const CharaData* user, const LearnedSkill& skill) const;
  int CanSkillTarget(const CharaData* target, const CharaData* user, const LearnedSkill& skill) const;
  int UseSkillOnMap(CharaData* target, CharaData* user, const LearnedSkill& skill);
  int CanUseItemOnMap(const CharaData* user, const ItemStack& stack) const;
  int CanItemTarget(const CharaData* target, const CharaData* user, const ItemStack& stack) const;
  int UseItemOnMap(CharaData* target, CharaData* user, const ItemStack& stack);
  int ApplyMapHeal(CharaData* target, int hp, int sp, int hit, int critical, int element);
  // The target step of the skill and item states: one frame; `use` applies
  // the skill or the item to the unit under the cursor.
  void UseTargetStep(int (StageScene::*use)(CharaData* target));
  int UseChosenSkill(CharaData* target);
  int UseChosenItem(CharaData* target);
  // Step 0 of the skill and item states: their list, opened on `row`.
  void OpenUseList(int row);
  // Decide on the skill or item list: a usable row is kept in *slot and opens
  // the target step; any other gets the error sound.
  void ChooseUseRow(bool usable, int row, int* slot);

  // --- stage_draw.cpp: the stage screen ---
  void DrawStage();
  void DrawUnits();
  void DrawMapChips();
  // fn(col, row, x, y) for each cell of the view that lies inside the map,
  // row by row.
  template <class Fn>
  void ForEachMapCellInView(Fn fn) const;
  void DrawEvents();
  void DrawRangeOverlay(const Vector<int>& grid);
  void DrawCellMarks(const Vector<MapPoint>& cells);
  // Button 4 toggles the land window; while it is on, the land under the cursor.
  void DrawLandInfo(const InputState& input);
  void DrawPlaceMenu();
  void DrawUnitMenu();
  void DrawSysMenu();
  // Pieces every state draws.
  void DrawMenuMarker();
  void DrawMapCursor();
  void DrawUnitInfo(const CharaData* unit);
  // The map under a move: the move range, the land window and the map cursor.
  void DrawMoveMap();
  // The map under a target cursor: the attack range, the map cursor, the
  // target's panel and the land window.
  void DrawTargetMap(const CharaData* target);
  // The skill list view of a unit (the cursor state's skill step, the map view
  // and the conditions window). One frame of its input: SKILLVIEW_DRAW when
  // the caller draws the stage under DrawSkillList, SKILLVIEW_IDLE when decide
  // was pressed (nothing happens, nothing is drawn), SKILLVIEW_CLOSED when
  // cancel closed it (SE_CANCEL, the level popped keeping the one below).
  int SkillListStep(const CharaData* unit);
  // The list's cursor movement alone (the skill state decides on its own).
  void MoveSkillList(const CharaData* unit);
  // The unit's panel, its skills below its description, the chosen skill's
  // description and the marker.
  void DrawSkillList(const CharaData* unit);

  // --- event_runner.cpp: the event runner ---
  // Runs every page matching the timing, one after another, each on the event
  // thread while this (game) thread waits and serves its requests. Returns
  // m_nResult: non-zero when a page ended the stage, the state then already
  // STAGE_CLEAR or STAGE_GAMEOVER; the caller stops its own work at once. Once
  // shut-down has closed the event thread no page starts.
  int RunEvents(CharaData* unit, int timing);
  // The acted flag, then the action-end timings of the unit's side.
  int ActionEndEvent(CharaData* unit);
  // Side 0 the player, 1 the enemy. 1 when a page ended the stage.
  int TurnStartEvent(int side);
  // The side's acted flags cleared and the phase switched before its timings;
  // the enemy side's end counts the turn.
  int TurnEndEvent(int side);
  void LinkHeldEvents();
  // 1 with the name of the special command a page offers the unit (cut to
  // size - 1 bytes on a character boundary); 0 when none does.
  int GetSpecialCmdName(CharaData* unit, char* out, int size);
  EventPage* FirstActivePage(Event* event);
  // The event thread's body: the page's commands, one call a frame.
  void EventThreadMain();
  int FindEventPage(CharaData* unit, int timing);
  int CheckPageCond(const EventPage* page, const Event* event) const;
  int CheckPlaceCond(CharaData* unit, Event* event, const EventPage* page, Vector<CharaData*>* list);
  int CollectPlaceUnits(Vector<CharaData*>* list, CharaData* unit, Event* event, int place, int kind, int group);
  template <class Unit>
  int CollectListPlace(Vector<CharaData*>* list, const Vector<Unit*>& units, const Event* event, int place,
                       int group) const;
  int CheckUnitPlace(Vector<CharaData*>* list, CharaData* unit, const Event* event, int place, int group) const;
  int MatchesPlace(const CharaData* unit, const Event* event, int place, int group) const;
  int IsOnEventCell(const CharaData* unit, const Event* event) const;
  // A group index outside the stage's groups holds no cells.
  int IsInCells(const CharaData* unit, int group) const;
  // On the game thread, one request of the running page.
  void ServeEventRequest(const ThreadMsg& msg);

  // --- event_commands.cpp: the commands, on the event thread ---
  // One call a frame while the command is current: 1 when it is finished.
  int RunCommand();
  int CmdNone();
  int CmdMessage();
  int CmdWait();
  int CmdMapCursor();
  int CmdEnemyGroup();
  int CmdEventVar();
  int CmdVar();
  int CmdMapChip();
  int CmdEventGraphic();
  int CmdBgm();
  int CmdStatus();
  int CmdMoney();
  int CmdItem();
  int CmdShop();
  int CmdHireShop();
  int CmdParty();
  int CmdStageClear();
  int CmdGameOver();
  // A party slot the party command frees: off the grid, and no event's holder.
  void TakeOffStage(CharaData* unit);

  // --- player_turn.cpp ---
  void StateStart();
  void StateTurnBack();
  void StateCursor();
  void StateMove();
  void StateSpecialCmd();
  void StateAttackTarget();
  void StateActionEnd();
  void StateSysMenu();
  void StateSearch();
  void StateTurnEnd();
  void StateBeforeBattle();
  void BuildUnitCommands(CharaData* unit);

  // --- enemy_turn.cpp: the enemy turn, and the end of the stage ---
  void StateEnemyTurn();
  void StateEnemyAI();
  void StateClear();
  void StateGameOver();
  // After the enemy moved: 1 when a battle against the target follows (the
  // hand-over filled), 0 after a heal or nothing.
  int AICommit(EnemyData* enemy, CharaData* target);
  // One frame of an enemy step's wait: true on the frame it ends.
  bool EnemyWaitEnds();

  // --- map_ai.cpp: the map searches on the stage's grids (map_ranges.h) and
  // the enemy map behaviour ---
  void CalcMoveRange(CharaData* unit, int x, int y);
  void CalcAttackRange(CharaData* unit, int x, int y, int bKeepCentre);
  // Needs m_MoveGrid of the same unit and cell.
  void CalcReachRange(CharaData* unit, int x, int y);
  void CalcDistanceField(CharaData* unit, int ux, int uy, int dx, int dy);
  int AIPathCost(CharaData* unit, int ux, int uy, int tx, int ty, int& bx, int& by);
  // Needs m_MoveGrid from (ux, uy) and m_DistGrid to (dx, dy).
  void AIChooseMoveCell(CharaData* unit, int ux, int uy, int dx, int dy);
  int IsOnGrid(const CharaData* unit, const Vector<int>& grid) const;
  // The first of the enemy's map-behaviour entries that succeeds: its target
  // (or null), m_nAIAction (0 when none succeeds), m_nSkillSlot for a heal,
  // and the enemy's destination (its own cell when none succeeds). Needs the
  // move, reach and attack grids of the enemy at its cell.
  CharaData* AIChooseAction(EnemyData* enemy);
  // One entry by its target kind: 1 when it succeeds, with the target (or
  // null) in `target`.
  int AITargetFriend(EnemyData* enemy, const MapAIAction& entry, CharaData*& target);
  int AITargetEnemy(EnemyData* enemy, const MapAIAction& entry, CharaData*& target);
  int AITargetPoint(EnemyData* enemy, const MapAIAction& entry);
  // A candidate's cell passes the entry's range.
  int IsInAIRange(const CharaData* candidate, const MapAIAction& entry) const;
  // The destination towards a chosen cell: the cell itself under range rule 1,
  // else the substitute cell its path cost found, if any; then the distance
  // field and the choice of the enemy's cell.
  void AIHeadFor(EnemyData* enemy, int tx, int ty, int bx, int by);

  // --- stage_scene.cpp: what the battle reads of the hand-over ---
  FriendData* BattleFriend() override;
  EnemyData* BattleEnemy() override;
  int BattleLand() const override { return m_nBattleLand; }
  int PlayerPhase() const override { return m_bPlayerPhase; }
  int Replay() const override { return m_bReplay; }

  // Entries 24 to 26 of the table: never entered.
  void StateUnused() {}

  // ===== members, in the order of the object's description =====
  int m_nCmdStep = 0;                 // step of the event command being run
  int m_nRetState = STAGE_PLACEMENU;  // where the conditions window returns
  int m_nRetStep = STEP_MENU;

  // The menus, from System.dat's command flags (at most 7, 5 and 4 codes).
  int m_nPlaceCmdCount = 0;
  int m_aPlaceCmd[PLACECMD_COUNT] = {};
  int m_nUnitCmdCount = 0;
  int m_aUnitCmd[UNITCMD_COUNT] = {};
  Vector<int> m_UnitCmds;  // codes offered to the unit being commanded
  int m_nSysCmdCount = 0;
  int m_aSysCmd[SYSCMD_COUNT] = {};

  FriendData* m_lpLeader = nullptr;  // last leader-flagged party slot at entry
  Vector<CharaData*> m_PlacedUnits;  // party units on the map at the start
  Vector<EnemyData> m_EnemyStore;    // owned; never copied or grown after entry
  Vector<EnemyData*> m_Enemies;      // roster order, into m_EnemyStore

  // One entry per map cell (the stage's tile count).
  Vector<CharaData*> m_UnitGrid;
  Vector<int> m_MoveGrid;
  Vector<int> m_ReachGrid;
  Vector<int> m_AttackGrid;
  // Working grids of the enemy map behaviour.
  Vector<int> m_DistGrid;
  Vector<int> m_VisitGrid;
  Vector<int> m_WalkGrid;
  Vector<int> m_SearchGrid;  // budget marks of the free-cell search
  // Every int grid, for sizing them together at entry.
  Vector<int>* const m_IntGrids[7] = {&m_MoveGrid,  &m_ReachGrid, &m_AttackGrid, &m_DistGrid,
                                      &m_VisitGrid, &m_WalkGrid,  &m_SearchGrid};

  int m_nAIAction = 0;  // 0 none, 1 attack, 2 skill
  int m_nSkillSlot = 0;
  int m_nItemSlot = 0;
  int m_nListTop = 0;
  int m_nListRows = 0;
  int m_nViewX = 0;  // map cell at the view's top-left; may lie outside the map
  int m_nViewY = 0;
  int m_nTurn = 1;
  int m_bPlayerPhase = 1;
  Vector<int> m_GroupSwitch;  // 101 enemy-group switches; entry 0 on

  FriendData* m_lpPicked = nullptr;  // party unit picked in the placement grid
  CharaData* m_lpActor = nullptr;
  CharaData* m_lpTarget = nullptr;
  CharaData* m_lpAIEnemy = nullptr;

  // The event being run.
  int m_nTiming = 0;
  Event* m_lpEvent = nullptr;
  EventPage* m_lpPage = nullptr;
  EventAct* m_lpAct = nullptr;
  Vector<CharaData*> m_MatchUnits;
  // The thread the pages run on: thEvent, or a fresh one in tests (thEvent
  // stays closed after a shut-down).
  Thread* m_lpEventThread = &thEvent;
  // The wait command's frames so far and its length (one wait runs at a time).
  int m_nWaitCount = 0;
  int m_nWaitLength = 0;

  ShopWindow m_Shop;  // the shop command's dialog

  // The battle hand-over, filled by both turns before a battle.
  CharaData* m_lpBattleFriend = nullptr;
  CharaData* m_lpBattleEnemy = nullptr;
  int m_nBattleLand = 0;

  // The enemy turn's frames waited in the current step, and the end banners:
  // the clear banner's offset and the reward it shows, the game-over wave.
  int m_nEnemyWait = 0;
  int m_nBannerOffset = 0;
  int m_nRewardShown = 0;
  int m_nWaveAmplitude = 0;

  int m_nResult = STAGERESULT_RUNNING;
  int m_bReplay = 0;  // cleared before (or stage 0): fixed for the whole stage
  int m_bMoveAgain = 0;

  // The free-cell search's best cell and value.
  int m_nSearchBestX = -1;
  int m_nSearchBestY = -1;
  int m_nSearchBest = -1;

  // The conditions window: the 18 rows (null for headings, blanks and rows
  // beyond a list), whether the stage has no line at all, the chosen line.
  const StageTarget* m_CondRows[CONDITION_ROWS] = {};
  int m_bCondEmpty = 0;
  const StageTarget* m_lpCondLine = nullptr;
};

// The maker for g_SceneCreate[SCENE_STAGE].
SceneBase* CreateStageScene();

// The stage object while one exists (g_SceneManager.m_lpStage), else null.
StageScene* CurrentStage();
