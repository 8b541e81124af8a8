#pragma once
// The camp: the menu between stages. Up to twelve commands, each enabled by
// the system database: look at the units (and reorder the party and their
// skills), equip, choose the leader, shop, hire, revive, dismiss, reorder the
// inventory, save, set out, change the difficulty, quit. Cancel in the menu
// always sets out to the world map.
//
// Cursor levels: the menu is the bottom level; a command pushes one level for
// its screen and more for its sub-menus, and going back to the menu pops to
// the bottom level again.
#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/system_data.h"
#include "game/shop_window.h"
#include "game/window_pos.h"
#include "shell/scene.h"

struct CursorRec;

enum CAMPCMD {
  CAMPCMD_STATUS = 0,
  CAMPCMD_EQUIP = 1,
  CAMPCMD_LEADER = 2,
  CAMPCMD_SHOP = 3,
  CAMPCMD_HIRE = 4,
  CAMPCMD_REVIVE = 5,
  CAMPCMD_RELEASE = 6,
  CAMPCMD_ITEMS = 7,
  CAMPCMD_SAVE = 8,
  CAMPCMD_SORTIE = 9,
  CAMPCMD_DIFFICULTY = 10,
  CAMPCMD_QUIT = 11,
};
// The menu labels in CAMPCMD order, then the empty line of the equipment
// list.
constexpr int CAMPCMD_UNEQUIP_LABEL = 12;
extern const char* const g_szCampCmdName[13];

// A command's state is its CAMPCMD + 2.
enum CAMPSTATE {
  CAMP_FADEIN = 0,
  CAMP_MENU = 1,
  CAMP_STATUS = 2,
  CAMP_EQUIP = 3,
  CAMP_LEADER = 4,
  CAMP_SHOP = 5,
  CAMP_HIRE = 6,
  CAMP_REVIVE = 7,
  CAMP_RELEASE = 8,
  CAMP_ITEMS = 9,
  CAMP_SAVE = 10,
  CAMP_SORTIE = 11,
  CAMP_DIFFICULTY = 12,
  CAMP_QUIT = 13,
  CAMP_LEAVE = 14,
};
constexpr int CAMPSTATE_COUNT = 15;

// 0 command window, 1 party grid, 2 money window, 3 unit panel (equipment slots
// at y + 128), 4 skill list, 5 equipment candidates, 6 inventory, 7 unused,
// 8 save-slot list, 9 unused. A list's first row is 16 pixels below its entry.
extern const WindowPos CampWindowPos[10];

class CampScene final : public SceneBase {
 public:
  CampScene();
  // Releases the camp's surfaces (2, 5, 6, 7, 12, 13).
  ~CampScene() override;

  void Enter() override;
  void StateFadeIn() override;
  void StateMenu();
  void StateStatus();
  void StateEquip();
  void StateLeader();
  void StateShop();
  void StateHire();
  void StateRevive();
  void StateRelease();
  void StateItems();
  void StateSave();
  void StateSortie();
  void StateDifficulty();
  void StateQuit();
  void StateLeave() override;

  // The black screen, the command window, the party grid and the money.
  void DrawBase();
  void DrawCommands();

  int m_nCmdCount = 0;
  int m_nCmd[CAMPCMD_COUNT] = {};
  int m_nListTop = 0;
  int m_nSubListTop = 0;  // the skill view inside hire and revive
  int m_nListRows = 0;
  FriendData* m_lpUnit = nullptr;  // a party slot, or an entry of the hire or fallen list
  Vector<ItemStack> m_EquipList;
  ShopWindow m_Shop;

  // The difficulty the difficulty screen opened with, for its cancel.
  static int s_nDifficultyBefore;

  static const Handler kStates[CAMPSTATE_COUNT];

  // The hire and revive screens' list, price, action and texts.
  struct UnitListScreen;

 private:
  // Step 0 of most screens: the screen's level and list top zeroed.
  void OpenScreen();
  void BackToMenu();
  // The party grid pick on the current level; the unit under it, or null.
  FriendData* MoveGridPick();
  void DrawGridPick(const CursorRec* firstPick);
  // Step 1 of the screens that act on one party unit: the grid pick. A unit
  // decided on becomes m_lpUnit, with a fresh level pushed and step 2 (true);
  // cancel goes back to the menu.
  bool PickUnit();
  // Cancel on a screen's level: back to the menu (true).
  bool CancelledToMenu();
  // Cancel on a level pushed over `step`: pops it and goes back (true).
  bool CancelledTo(int step);
  // The choice of an action or "もどる" at (272, y), on a level pushed over
  // step 1. ACTION: the action was decided on, for the caller to carry out
  // and end with CloseChoice; TAKEN: "もどる" or cancel, back at step 1.
  enum class ChoiceKey { NONE, ACTION, TAKEN };
  ChoiceKey MoveActionChoice(int y);
  void CloseChoice();
  // The black screen and the money window of every list screen.
  void DrawPanel();
  void DrawListCursor(const CursorRec& level);
  void DrawChoiceMark(const CursorRec& level);
  // The two picks that swap two of `rows` (`count` of them listed at `list`,
  // at most `maxRows` shown): a row decided on at step `pick` is kept under a
  // fresh level for step `pick` + 1, where deciding swaps it with the row then
  // chosen and cancel drops it, both back to `pick`. True when the frame's key
  // was taken here; a cancel at step `pick` is the caller's.
  template <class Row>
  bool MoveSwapList(Vector<Row>& rows, int count, const WindowPos& list, int maxRows, int pick);
  // The list cursor, with the first pick's mark at step `pick` + 1.
  void DrawSwapCursors(int pick);
  void StatusSkills();
  void StateUnitList(const UnitListScreen& screen);
  void UnitListChoice(const UnitListScreen& screen);
  void UnitListSkills(const UnitListScreen& screen);
  void DrawUnitPanel(const FriendData& unit, int price);
  void SaveMenu();
};

// The maker for g_SceneCreate[SCENE_CAMP].
SceneBase* CreateCampScene();

// The money after adding `delta`, within 0..999999.
int ClampedMoney(long long delta);
