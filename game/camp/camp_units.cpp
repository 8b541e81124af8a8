// The camp's screens that change a unit: equipment, hiring, reviving and
// dismissal.
#include <algorithm>

#include "data/game_progress.h"
#include "game/camp/camp_scene.h"
#include "game/cursor_stack.h"
#include "game/party_grid.h"
#include "game/scene_sound.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font.h"

namespace {
constexpr int kCandidateRows = 10;
constexpr int kSkillRows = 10;
// The cursor, the unit panels and the prices in StateUnitList share this pitch; the panels, for
// example, start at y 64 and 264.
constexpr int kUnitListPitch = 200;  // two units a screen

const InputState& Input() { return g_Input.at(0); }
bool Decided() { return (Input().wButton & BUTTON_DECIDE) != 0; }
CursorRec& Cur() { return *g_CursorStack.Current(); }

int HirePrice(const FriendData& unit) { return unit.GetHireCost(); }
int RevivePrice(const FriendData& unit) { return unit.GetReviveCost(); }
// The lists are reached through functions, so the screen tables hold plain function pointers and
// look the list up at each call.
Vector<FriendData>& HireList() { return g_GameProgress.m_HireList; }
Vector<FriendData>& FallenList() { return g_GameProgress.m_FallenList; }
}  // namespace

// Hiring and reviving are one screen over two lists.
struct CampScene::UnitListScreen {
  Vector<FriendData>& (*list)();
  int (*price)(const FriendData&);
  // Returns zero when nothing was done; UnitListChoice then charges no money.
  int (GameProgress::*action)(FriendData*);
  const char* prompt;
  // Three lines, whose order has to match the rows UnitListChoice switches on: skills, the action,
  // back.
  const char* menu;
};

namespace {
// Declared ahead because StateHire and StateRevive use them before their definitions at the end of
// the section.
const CampScene::UnitListScreen* HireScreen();
const CampScene::UnitListScreen* ReviveScreen();
}  // namespace

// --- equipment ---

void CampScene::StateEquip() {
  // Step 1 picks the unit, step 2 its slot and step 3 the item, with one more cursor level for
  // each step.
  if (m_nStep == 0) OpenScreen();
  const WindowPos& panel = CampWindowPos[3];
  if (m_nStep == 1) {
    PickUnit();
    return;
  }
  if (m_nStep == 2) {
    // The slot: 0 weapon, 1 other equipment.
    g_CursorStack.MoveGrid(Input().wDir, panel.x, panel.y + 128, 0, 16, 1, 2);
    PlayCursorSE(CURSOR_AXIS_V);
    const int slot = Cur().row;
    if (Decided()) {
      PlaySE(SE_DECIDE);
      // Item kinds are one above the slot number: slot 0 collects kind 1, slot 1 kind 2. The list
      // is collected anew each time a slot is opened, so it reflects changes made by earlier
      // equipping.
      g_GameProgress.CollectItemsOfKind(m_EquipList, slot + 1, 1);
      m_nListTop = 0;
      g_CursorStack.Push(false);
      m_nStep = 3;
      return;
    }
    if (CancelledTo(1)) return;
    // Button 3 takes the slot's item off; it acts on every frame it is held.
    if (Input().wButton & BUTTON_3) PlaySE(m_lpUnit->Unequip(slot) ? SE_DECIDE : SE_ERROR);
    DrawPanel();
    m_lpUnit->DrawInfo(&g_BackBuffer, panel.x, panel.y, 1);
    g_ItemTable.at(m_lpUnit->m_Equip[slot].m_nItem).DrawDescription(&g_BackBuffer, 16, CampWindowPos[5].y - 24);
    DrawListCursor(Cur());
    return;
  }
  // The candidates: the stacks of the slot's kind and the empty line.
  const WindowPos& list = CampWindowPos[5];
  // The chosen slot lies on the level below the candidate list, and its row is the slot number
  // passed to Equip.
  const CursorRec slotLevel = *g_CursorStack.Previous();
  const int count = m_EquipList.count();
  m_nListRows = std::min(count, kCandidateRows);
  g_CursorStack.MoveList(Input().wDir, 1, &m_nListTop, list.y + 16, 16, list.x, m_nListRows, count, 1, nullptr);
  PlayCursorSE(CURSOR_AXIS_BOTH);
  if (Decided()) {
    // The range test comes first, so at() is not called for a row outside the list. If Equip
    // refuses the item, the list stays open at step 3.
    if (Cur().row < count && m_lpUnit->Equip(slotLevel.row, m_EquipList.at(Cur().row))) {
      PlaySE(SE_EQUIP);
      g_CursorStack.Pop(1);
      m_nStep = 2;
    } else {
      PlaySE(SE_ERROR);
    }
    return;
  }
  if (CancelledTo(2)) return;
  DrawPanel();
  m_lpUnit->DrawInfo(&g_BackBuffer, panel.x, panel.y, 1);
  DrawItemList(&g_BackBuffer, list.x, list.y, m_EquipList, m_nListTop, m_nListRows, 1, 0, nullptr,
               g_szCampCmdName[CAMPCMD_UNEQUIP_LABEL]);
  if (Cur().row < count) m_EquipList.at(Cur().row).DrawDescription(&g_BackBuffer, 16, list.y - 24);
  DrawChoiceMark(slotLevel);
  DrawListCursor(Cur());
}

// --- hiring and reviving ---

void CampScene::StateHire() { StateUnitList(*HireScreen()); }
void CampScene::StateRevive() { StateUnitList(*ReviveScreen()); }

void CampScene::StateUnitList(const UnitListScreen& screen) {
  if (m_nStep == 0) OpenScreen();
  // Steps 2 and 3 are handled before the list moves, so the unit list keeps its cursor and scroll
  // position while the choice or the skills are open.
  if (m_nStep == 2) {
    UnitListChoice(screen);
    return;
  }
  if (m_nStep == 3) {
    UnitListSkills(screen);
    return;
  }
  Vector<FriendData>& list = screen.list();
  const int count = list.count();
  // Two rows are shown, 200 pixels apart from y 128, so the cursor stands at 128 or 328.
  g_CursorStack.MoveList(Input().wDir, 1, &m_nListTop, 128, kUnitListPitch, 0, 2, count, 1, nullptr);
  PlayCursorSE(CURSOR_AXIS_BOTH);
  if (Decided()) {
    // StateMenu's check for an empty list covers only the way in. Hiring or reviving the last
    // entry can empty the list while this screen is open, and a decide must then be refused.
    if (Cur().row < 0 || Cur().row >= count) {
      PlaySE(SE_ERROR);
      return;
    }
    PlaySE(SE_DECIDE);
    // Points into the list itself, so it holds only until the list changes; UnitListChoice clears
    // it once the action has succeeded.
    m_lpUnit = &list.at(Cur().row);
    g_CursorStack.Push(false);
    m_nStep = 2;
    return;
  }
  if (CancelledToMenu()) return;
  // Only the entries that exist: after the last one was taken the list may
  // hold one or none.
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  for (int i = 0; i < 2; ++i) {
    const int index = m_nListTop + i;
    if (index < 0 || index >= count) continue;
    const FriendData& unit = list.at(index);
    unit.DrawInfo(&g_BackBuffer, 24, 64 + kUnitListPitch * i, 1);
    // An entry whose class is 0 is drawn without a price.
    if (unit.m_nClass != 0)
      Font::PrintfInWindow(&g_Font[0], &g_BackBuffer, WINDOWPOS_CENTRE, 229 + kUnitListPitch * i, 0, 0, "%d S",
                           screen.price(unit));
  }
  g_Font[0].DrawInWindow(&g_BackBuffer, WINDOWPOS_CENTRE, 16, 0, 0, screen.prompt, 0);
  DrawMoneyWindow(&g_BackBuffer, CampWindowPos[2].x, CampWindowPos[2].y);
  DDBltFast(&g_BackBuffer, Cur().x, Cur().y, 32, 32, &g_SD[6], 0, 0, 1);
}

// Shared with the dismissal screen, where `price` is the money gained and not a cost.
void CampScene::DrawUnitPanel(const FriendData& unit, int price) {
  DrawPanel();
  unit.DrawInfo(&g_BackBuffer, CampWindowPos[3].x, CampWindowPos[3].y, 1);
  if (unit.m_nClass != 0) Font::PrintfInWindow(&g_Font[0], &g_BackBuffer, 264, 181, 0, 0, "%d S", price);
}

void CampScene::UnitListChoice(const UnitListScreen& screen) {
  g_CursorStack.MoveGrid(Input().wDir, 264, 320, 0, 16, 1, 3);
  PlayCursorSE(CURSOR_AXIS_V);
  if (Decided()) {
    switch (Cur().row) {
      case 0:
        PlaySE(SE_DECIDE);
        // The skill view scrolls with its own top, so m_nListTop still fits the unit list on the
        // way back.
        m_nSubListTop = 0;
        g_CursorStack.Push(false);
        m_nStep = 3;
        break;
      case 1: {
        // The price is taken before the move: hiring or reviving takes the
        // unit out of its list (or sets a fresh one up in its place).
        const int price = screen.price(*m_lpUnit);
        // Money equal to the price is enough: 500 held against a price of 500 passes and leaves 0.
        // A full party is refused too, and either refusal leaves the choice open.
        if (g_GameProgress.m_nMoney < price || CountFriends(g_Party) >= PARTY_SLOT_COUNT) {
          PlaySE(SE_ERROR);
          break;
        }
        // On failure the level and step stay as they are, and the unit can be tried again or left.
        if (!(g_GameProgress.*screen.action)(m_lpUnit)) break;
        // The action may have changed the list, so the pointer may no longer lead to the same
        // unit. Step 1 sets it again at the next decide.
        m_lpUnit = nullptr;
        // The price is widened before it is negated, so the negation cannot overflow. A price of
        // 300 takes 1000 down to 700.
        g_GameProgress.m_nMoney = ClampedMoney(-static_cast<long long>(price));
        PlaySE(SE_CLEAR);
        g_CursorStack.Pop(1);
        m_nStep = 1;
        break;
      }
      default:
        PlaySE(SE_DECIDE);
        g_CursorStack.Pop(1);
        m_nStep = 1;
        break;
    }
    return;
  }
  if (CancelledTo(1)) return;
  DrawUnitPanel(*m_lpUnit, screen.price(*m_lpUnit));
  g_Font[0].DrawInWindow(&g_BackBuffer, WINDOWPOS_CENTRE, 320, 0, 0, screen.menu, 16);
  DrawListCursor(Cur());
}

void CampScene::UnitListSkills(const UnitListScreen& screen) {
  const WindowPos& list = CampWindowPos[4];
  const int count = m_lpUnit->CountSkills();
  // Overwriting m_nListRows does no harm to the unit list, which passes a fixed 2 for its rows.
  m_nListRows = std::min(count, kSkillRows);
  g_CursorStack.MoveList(Input().wDir, 1, &m_nSubListTop, list.y + 16, 16, list.x, m_nListRows, count, 1, nullptr);
  PlayCursorSE(CURSOR_AXIS_BOTH);
  // The list is for viewing only: unlike in the status screen, deciding changes nothing and only
  // plays a sound.
  if (Decided()) {
    PlaySE(SE_DECIDE);
    return;
  }
  if (CancelledTo(2)) return;
  DrawUnitPanel(*m_lpUnit, screen.price(*m_lpUnit));
  m_lpUnit->DrawSkills(&g_BackBuffer, list.x, list.y, m_nSubListTop, m_nListRows);
  if (Cur().row < count) m_lpUnit->m_Skills.at(Cur().row).DrawDescription(&g_BackBuffer, 16, list.y - 24);
  DrawListCursor(Cur());
}

namespace {
const CampScene::UnitListScreen* HireScreen() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid.
  static const CampScene::UnitListScreen screen = {
      HireList, HirePrice, &GameProgress::Hire, "やといたいなかまをえらんでください", "スキルをみる\nやとう\nもどる"};
  return &screen;
}
const CampScene::UnitListScreen* ReviveScreen() {
  static const CampScene::UnitListScreen screen = {FallenList, RevivePrice, &GameProgress::Revive,
                                                   "ふっかつさせたいなかまをえらんでください",
                                                   "スキルをみる\nふっかつ\nもどる"};
  return &screen;
}
}  // namespace

// --- dismissal ---

void CampScene::StateRelease() {
  if (m_nStep == 0) OpenScreen();
  if (m_nStep == 1) {
    // The choice opens on "もどる".
    if (PickUnit()) Cur().row = 1;
    return;
  }
  const ChoiceKey key = MoveActionChoice(320);
  if (key == ChoiceKey::ACTION) {
    // A unit with this flag cannot be dismissed; the choice stays open at step 2.
    if (m_lpUnit->m_bNoRelease) {
      PlaySE(SE_ERROR);
      return;
    }
    PlaySE(SE_CLEAR);
    // The value has to be read while the unit is still whole, before its equipment comes off and
    // the slot is overwritten. The slot is cleared in place, so the other units keep their
    // positions.
    g_GameProgress.m_nMoney = ClampedMoney(m_lpUnit->GetReleaseValue());
    // What a full stack cannot take back is lost with the unit.
    m_lpUnit->UnequipAll();
    *m_lpUnit = FreePartySlot();
    m_lpUnit = nullptr;
    CloseChoice();
  }
  // After a dismissal m_lpUnit is null, so the frame has to end here, before the drawing below
  // uses it.
  if (key != ChoiceKey::NONE) return;
  DrawUnitPanel(*m_lpUnit, m_lpUnit->GetReleaseValue());
  g_Font[0].DrawInWindow(&g_BackBuffer, WINDOWPOS_CENTRE, 320, 0, 0, "ほうしゅつ\nもどる", 16);
  DrawListCursor(Cur());
}
