#pragma once
// The title: the first scene of every run, shown once and never entered again.
// Its menu (new game, continue, quit) is drawn as a picture; continue opens the
// list of the 99 save slots. New game and continue both lead to the camp.
#include "game/window_pos.h"
#include "shell/scene.h"

enum TITLESTATE {
  TITLE_FADEIN = 0,
  TITLE_MENU = 1,
  TITLE_LOAD = 2,
  TITLE_LEAVE = 3,
};

enum TITLECMD {
  TITLECMD_NEWGAME = 0,
  TITLECMD_CONTINUE = 1,
  TITLECMD_QUIT = 2,
};

// The top-left corner of the load list.
extern const WindowPos TitleWindowPos;

class TitleScene final : public SceneBase {
 public:
  TitleScene();
  // Releases the title's surfaces (3, 4, 6, 2).
  ~TitleScene() override;

  void Enter() override;
  void StateFadeIn() override;
  void StateMenu();
  void StateLoad();
  void StateLeave() override;

  // The title picture, the band and the menu picture.
  void DrawBack();
  void DrawMenuPicture();

  int m_nMenuCount = 0;
  int m_nMenuAction[3] = {};  // TITLECMD of each row
  int m_nListTop = 0;
  int m_nListRows = 0;

  static const Handler kStates[4];
};

// The maker for g_SceneCreate[SCENE_TITLE].
SceneBase* CreateTitleScene();

// Starts a new game: the progress and the party reset to the new-game state,
// then the commands of the start event's first page that act at once (variables,
// music, money, items, the hire list, the party), in order, on the calling
// thread; the page's other commands are skipped. A start event without pages
// is the checked-access report, and no command runs.
void NewGame();
