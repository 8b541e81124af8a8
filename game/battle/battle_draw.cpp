// What the battle shows and plays: the screen, menus and windows, the effect
// animation with its palette cycling, the damage popups, the action sounds and
// the land's background.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/enemy_data.h"
#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/rules_math.h"
#include "game/battle/battle_log.h"
#include "game/battle/battle_scene.h"
#include "game/cursor_stack.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "media/sound/ds.h"
#include "shell/log.h"
#include "shell/scene.h"
#include "shell/system_ini.h"
#include "shell/window_link.h"

// Places are looked up by fixed index: 1 and 2 the units' pictures, 3 the command menu, 4 and 5
// the skill and item lists, 6 the time line, 7 the land, 8 the prediction, 9 the name box, 10 and
// 11 the messages. An x of WINDOWPOS_CENTRE is no coordinate, so code that offsets from entry 7
// uses its y alone.
WindowPos BattleWindowPos[12] = {{0, 360},
                                 {64, 192},
                                 {480, 192},
                                 {160, 224},
                                 {216, 104},
                                 {216, 104},
                                 {70, 40},
                                 {WINDOWPOS_CENTRE, 300},
                                 {184, 224},
                                 {256, 80},
                                 {WINDOWPOS_CENTRE, 80},
                                 {144, 104}};
// Holds the sound file of the latest action; PlayActionSound releases it before anything else, so
// one action's buffers exist at a time.
BufferGrope g_BattleActionSE;

namespace {
// The frame counters of the presentation; they outlive a battle.
struct PresentationCounters {
  int blink = 0;
  // Counts frames to the next colour step. StepEffect leaves it at its threshold when an effect
  // ends, so the next recoloured effect takes its first step on its first frame.
  int effectCycle = 0;
  // Grows by one per step, and since RotateBands turns the already turned palette the steps add
  // up: shifts 1, 2 and 3 leave a band six places from where it began.
  int effectShift = 0;
  int popupCycle = 0;
  int popupShift = 0;
};
PresentationCounters counters;

constexpr int kBandFirst = 192;
constexpr int kBandLast = 239;
constexpr int kBandCount = 6;

double Scale() { return g_SceneManager.m_dFrameScale; }

bool PalettedDisplay() { return g_DDConfig.nBpp == 8; }

// Palette entries first..last of the working palette onto an 8-bit display.
void ShowPaletteEntries(int first, int last) {
  if (PalettedDisplay() && g_lpDDPalette) g_lpDDPalette->SetEntries(0, first, last - first + 1, g_PaletteWork + first);
}

// Each band of the working palette rotated by `shift` places, in place.
void RotateBands(int shift) {
  for (int b = 0; b < kBandCount; ++b) {
    const int first = kBandFirst + 8 * b;
    DDRotatePalette(g_PaletteWork, first, first + 7, shift, 0, g_PaletteWork);
  }
}

// After a palette change: the display's band entries at 8 bits; at 16 and 32
// bits the area of the work surface drawn again from its index image.
void ApplyBands(int w, int h) {
  if (PalettedDisplay())
    ShowPaletteEntries(kBandFirst, kBandLast);
  else
    DDRenderIndexImage(&g_SD[18], 0, 0, w, h, g_PaletteWork, kBandFirst, kBandLast);
}

// The work surface has just been composed from master-palette pictures: at 16
// and 32 bits its index image is taken so that later palette steps can redraw
// it, then it is drawn in the working palette.
void IndexWorkSurface(int w, int h) {
  if (PalettedDisplay() || !DDHasSurface(&g_SD[18])) return;
  DDMakeIndexImage(&g_SD[18]);
  DDRenderIndexImage(&g_SD[18], 0, 0, w, h, g_PaletteWork, kBandFirst, kBandLast);
}

void PlaySE(int se) {
  BattleLogF("se %d", se);
  if (se >= 0 && se < g_BufferGrope.count()) DSPlayBufferGrope(&g_BufferGrope[se], 0);
}

int Clamped(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The effect sheet's row 21 definition, which the background takes its name
// and settings from.
SurfaceDef& BackgroundRow() {
  if (g_DDConfig.lpDefTable && g_DDConfig.nDefCount > 21) return g_DDConfig.lpDefTable[21];
  return g_SurfaceDef[21];
}

bool LoadBackgroundFile(const char* name) {
  SurfaceDef& def = BackgroundRow();
  const size_t n = std::strlen(name);
  // The test is >= because the terminating zero needs a byte too. Once it passes, the row keeps
  // the new name even if the picture then fails to load.
  if (n >= sizeof def.szFile) return false;  // a name that does not fit is no picture
  std::memmove(def.szFile, name, n + 1);
  return DDCreateSurfaceFromFile(&g_SD[21], def.szFile, def.bTransmit, g_DDConfig.nBpp, def.nMemPlace,
                                 static_cast<DTMEMORYTYPE>(def.nMemoryType), def.bLink, def.bKeepIndex, def.nMirrorW,
                                 def.nMirrorH, 0) == 0;
}
}  // namespace

void ResetBattleGlobals() {
  // A 1 left from the last battle could make CheckReady hold back the other unit in the first
  // check of the new one.
  g_bInitiatorJustActed = 0;
  counters = PresentationCounters();
}

// --- the unit ---

void BattleChara::DrawCharaPicture(SD* dst, int x, int y) {
  if (m_nClass == 0 || m_nDeath == 2) return;
  // Step moves the animation on, so a second draw in the same frame would speed it up. A negative
  // result shows cell 0.
  const int cell = std::max(0, m_Anim.Step());
  const int p = g_ClassTable.at(m_nClass).m_nPicture;
  SD* sheet = m_bEnemy ? &g_SD[7] : &g_SD[8];
  int64_t sx, sy;
  // A sheet of 288 pixels or more holds blocks of 3 cells by 15 pictures side by side: picture 17,
  // cell 1 is at x (1 + 3) * 48 = 192, y 2 * 48 = 96. A narrower one has one picture per row,
  // putting it at y 816. Surface 7 decides for both sides, so the two sheets need the same layout.
  if (g_SD[7].nWidth >= 288) {
    sx = (cell + 3 * int64_t{p / 15}) * 48;
    sy = int64_t{p % 15} * 48;
  } else {
    sx = int64_t{cell} * 48;
    sy = int64_t{p} * 48;
  }
  DDBlt(dst, x, y, 96, 96, sheet, Clamped(sx), Clamped(sy), 48, 48, 1);
}

void BattleChara::DrawStatusPanel(SD* dst, int x, int y) const {
  if (m_nClass == 0) return;
  // In parentheses: the map unit's value, before the land and the battle.
  int mapValue[STAT_COUNT];
  for (int i = 0; i < STAT_COUNT; ++i) mapValue[i] = m_lpSource ? m_lpSource->m_Param[i].m_nNow : Max(i);
  g_Font[0].DrawWindow(dst, x, y, 318, 176);
  Font::Printf(&g_Font[0], dst, x + 34, y, "%s  LV%2d", m_strName.c_str(), m_lpSource ? m_lpSource->m_nLevel : 0);
  Font::Printf(&g_Font[0], dst, x + 34, y + 16,
               "HP   %3d / %3d\nSP   %3d / %3d\nこうげき %3d  (%3d)\nまもり  %3d  (%3d)\nまりょく %3d  (%3d)\nていこう "
               "%3d  (%3d)\nわざ   %3d  (%3d)\nはんのう %3d  (%3d)\nはやさ  %3d  (%3d)\n",
               Now(STAT_HP), Max(STAT_HP), Now(STAT_SP), Max(STAT_SP), Now(STAT_ATTACK), mapValue[STAT_ATTACK],
               Now(STAT_DEFENCE), mapValue[STAT_DEFENCE], Now(STAT_MAGIC), mapValue[STAT_MAGIC], Now(STAT_RESIST),
               mapValue[STAT_RESIST], Now(STAT_SKILL), mapValue[STAT_SKILL], Now(STAT_REACTION),
               mapValue[STAT_REACTION], Now(STAT_SPEED), mapValue[STAT_SPEED]);
}

void BattleChara::DrawSkillWindow(SD* dst, int x, int y, int first, int rows, int quick) const {
  g_Font[0].DrawWindow(dst, x, y, 208, 16 * (rows + 1));
  DDFillRect(dst, x, y + 15, 208, 1, 189);
  if (m_nClass == 0) return;
  Font::Printf(&g_Font[0], dst, x, y, "SP %d / %d", Now(STAT_SP), Max(STAT_SP));
  // The scroll position is `first`. An empty skill slot leaves its row blank instead of closing
  // the gap, so rows on screen keep matching indices in m_Skills.
  for (int i = 0; i < rows; ++i) {
    const int at = first + i;
    if (at < 0 || at >= m_Skills.count()) break;
    const int id = m_Skills[at].m_nSkill;
    if (id == 0) continue;
    const SkillData& skill = g_SkillTable.at(id);
    const bool grey = Now(STAT_SP) < skill.m_nCost || (quick && !skill.m_bQuick);
    skill.DrawLine(dst, x + 16, y + 16 + 16 * i, &g_Font[grey ? 1 : 0], 1);
  }
}

// The 32 is the height of a digit: with its fall finished, a popup stands on the lower edge of the
// unit's rectangle.
int BattleChara::StepPopup(SD* dst) { return m_Popup.Step(dst, m_AimRect.left, m_AimRect.bottom - 32); }

namespace {
// The popup's picture at (0, 0) of surface 18: MISS, or its digits.
void ComposePopup(const DamagePopup& p) {
  SD* work = &g_SD[18];
  DDFillRect(work, 0, 0, 48, 32, 0);
  if (p.kind == POPUP_MISS) {
    DDBltFast(work, 0, 0, 48, 32, &g_SD[19], 0, 0, 0);
  } else {
    // The strip holds the lowest digit first, and all three are drawn whatever the count, since
    // Step picks what it shows. The sheet has a column per digit and a row per kind: 7 of kind 2
    // comes from (112, 64).
    for (int i = 0; i < 3; ++i)
      DDBltFast(work, 16 * i, 0, 16, 32, &g_SD[19], 16 * p.digits[i], Clamped(32 * int64_t{p.kind}), 0);
  }
  IndexWorkSurface(48, 32);
}
}  // namespace

int DamagePopup::Prepare() {
  if (!active) return 0;
  // Only the last three digits survive, and adding 1000 keeps the remainder from going negative,
  // which would index outside the digit sheet: 1234 gives 234, -5 gives 995.
  const int v = ((value % 1000) + 1000) % 1000;
  digits[0] = v % 10;
  digits[1] = v / 10 % 10;
  digits[2] = v / 100;
  count = v >= 100 ? 3 : v >= 10 ? 2 : 1;
  // Offsets are distances above the resting place. Three digits start at -60, -50 and -40, lowest
  // digit first in the array; a MISS has all three pieces at -40 and falls as one.
  std::fill(offsets, offsets + 3, -40);
  if (kind != POPUP_MISS) {
    // The highest digit starts lowest in the drop, so it lands first.
    for (int i = 0; i < count; ++i) offsets[i] = -40 - 10 * (count - 1 - i);
  }
  tick = 0;
  ComposePopup(*this);
  return 1;
}

int DamagePopup::Step(SD* dst, int x, int y) {
  if (!active) return 0;
  // Truncation toward zero rounds these negative offsets upward, so a step below one pixel still
  // moves: -40 + 0.5 becomes -39. The min stops the fall at 0.
  for (int& o : offsets) o = std::min(0, TruncToInt(o + 2 * g_SceneManager.m_dFrameScaleInv));
  if (kind == POPUP_MISS) {
    for (int i = 0; i < 3; ++i) DDBltFast(dst, x + 8 + 16 * i, y + offsets[i], 16, 32, &g_SD[18], 16 * i, 0, 1);
  } else {
    // Each count is centred on x + 32: one digit covers 24 to 40, two 16 to 48, three 8 to 56, the
    // same span as MISS. Digits run leftwards from the lowest and stay hidden until within 32
    // pixels of rest.
    const int dx = count == 1 ? 24 : count == 2 ? 32 : 40;
    for (int i = 0; i < count; ++i)
      if (offsets[i] >= -32) DDBltFast(dst, x + dx - 16 * i, y + offsets[i], 16, 32, &g_SD[18], 16 * i, 0, 1);
  }
  ++tick;
  // The end is reported once: this frame returns 1 and clears active, later calls return 0.
  if (tick < 60 * g_SceneManager.m_dFrameScale) return 0;
  active = 0;
  return 1;
}

// --- the screen ---

void BattleScene::DrawBattle() {
  SD* bb = &g_BackBuffer;
  // Background first, since what follows is painted over it. Drawing also advances the units'
  // animations and the blink counter, so one call makes one frame.
  DDBltFast(bb, 0, 0, 640, 320, &g_SD[21], 0, 0, 0);
  m_Friend.DrawStatusPanel(bb, 1, 319);
  m_Enemy.DrawStatusPanel(bb, 321, 319);
  m_Friend.DrawCharaPicture(bb, BattleWindowPos[1].x, BattleWindowPos[1].y);
  m_Enemy.DrawCharaPicture(bb, BattleWindowPos[2].x, BattleWindowPos[2].y);
  DrawTimeline(BattleWindowPos[6].x, BattleWindowPos[6].y);
  DrawLandInfo();
}

void BattleScene::DrawTimeline(int x, int y) {
  SD* bb = &g_BackBuffer;
  SD* sheet = &g_SD[16];
  DDBltFast(bb, x, y, 500, 32, sheet, 0, 0, 0);
  // The counter runs over 40 scaled frames, the first half with the marker at 512 and the second
  // with the one at 516. It moves before the limit check below, so the blink runs on even without
  // a scale.
  ++counters.blink;
  const int current = counters.blink <= 20 * Scale() ? 512 : 516;
  if (counters.blink >= 40 * Scale()) counters.blink = 0;
  // A limit of 0 (or below, from a negative land percent) has no scale.
  if (m_nTimeLimit <= 0) return;
  std::vector<TimelineMark> marks;
  // TimelineMarks empties the vector itself, so both units can share it. Order decides what shows
  // in a shared column: enemy over friend, and the current tick over both.
  m_Friend.TimelineMarks(m_nTimeLimit, marks);
  for (const TimelineMark& m : marks) DDBltFast(bb, x + m.column, y, 4, 32, sheet, m.done ? 536 : 528, 0, 0);
  m_Enemy.TimelineMarks(m_nTimeLimit, marks);
  for (const TimelineMark& m : marks) DDBltFast(bb, x + m.column, y, 4, 32, sheet, m.done ? 552 : 544, 0, 0);
  DDBltFast(bb, x + TruncToInt(500.0 / m_nTimeLimit * m_nTick), y, 4, 32, sheet, current, 0, 0);
}

void BattleScene::DrawLandInfo() {
  g_LandTable.at(m_nLand).DrawInfo(&g_BackBuffer, BattleWindowPos[7].x, BattleWindowPos[7].y, 0);
}

void BattleScene::DrawCommandMenu() {
  SD* bb = &g_BackBuffer;
  const WindowPos& at = BattleWindowPos[3];
  DDDrawWindow(bb, at.x, at.y, 80, 16 * m_nCmdCount, &g_SD[2], 1, 189);
  for (int row = 0; row < m_nCmdCount; ++row)
    g_Font[0].Draw(bb, at.x + 16, at.y + 16 * row, BattleCommandName[m_nCmd[row]]);
}

void BattleScene::DrawHandCursor() {
  const CursorRec* c = g_CursorStack.Current();
  DDBltFast(&g_BackBuffer, c->x, c->y, 16, 16, &g_SD[6], 64, 0, 1);
}

void BattleScene::DrawTargetCursor() {
  const CursorRec* c = g_CursorStack.Current();
  DDBltFast(&g_BackBuffer, c->x, c->y, 32, 32, &g_SD[6], 0, 96, 1);
}

void BattleScene::DrawPredict() {
  SD* bb = &g_BackBuffer;
  const WindowPos& at = BattleWindowPos[8];
  DDDrawWindow(bb, at.x, at.y, 272, 48, &g_SD[2], 1, 189);
  const char* name = BattleCommandName[BATTLECMD_ATTACK];
  if (m_nActionKind == BATTLECMD_SKILL || m_nActionKind == BATTLECMD_QUICK)
    name = g_SkillTable.at(m_nSkill).m_strName.c_str();
  else if (m_nActionKind == BATTLECMD_ITEM)
    name = g_ItemTable.at(m_nItem).m_strName.c_str();
  g_Font[0].Draw(bb, at.x, at.y, name);
  Font::Printf(&g_Font[0], bb, at.x, at.y + 16, "HIT %d%%", m_Predict.hit);
  const BattleChara* target = m_Predict.target;
  if (!target) return;
  // The sign tells damage from healing: -25 on a unit with 40 HP prints HP +25 (40+25).
  const int a = m_Predict.amount;
  if (a >= 0)
    Font::Printf(&g_Font[0], bb, at.x, at.y + 32, "HP -%d (%d-%d)", a, target->Now(STAT_HP), a);
  else
    Font::Printf(&g_Font[0], bb, at.x, at.y + 32, "HP +%d (%d+%d)", -a, target->Now(STAT_HP), -a);
}

void BattleScene::DrawNameBox() {
  const WindowPos& at = BattleWindowPos[9];
  if (m_nActionKind == BATTLECMD_SKILL || m_nActionKind == BATTLECMD_QUICK)
    g_SkillTable.at(m_nSkill).DrawBoxedLine(&g_BackBuffer, at.x, at.y);
  else if (m_nActionKind == BATTLECMD_ITEM)
    g_ItemTable.at(m_nItem).DrawBoxedLine(&g_BackBuffer, at.x, at.y);
}

void BattleScene::DrawMessage() {
  if (m_nMessage < 0 || m_nMessage >= m_Messages.count()) return;
  const WindowPos& at = BattleWindowPos[10];
  g_Font[0].DrawInWindow(&g_BackBuffer, at.x, at.y, 0, 0, m_Messages[m_nMessage].c_str(), 0);
}

void BattleScene::DrawResultMessage() {
  if (m_nResult < 0 || m_nResult >= m_Results.count()) return;
  const WindowPos& at = BattleWindowPos[11];
  g_Font[0].DrawInWindow(&g_BackBuffer, at.x, at.y, 350, 112, m_Results[m_nResult].c_str(), 0);
}

void BattleScene::DrawSkillList() {
  const WindowPos& at = BattleWindowPos[4];
  BattleChara& actor = ActorSide();
  actor.DrawSkillWindow(&g_BackBuffer, at.x, at.y, m_nListTop, m_nListRows, m_bQuick);
  // The row counts from the start of the list, not from m_nListTop, as it indexes m_Skills
  // directly.
  const int row = g_CursorStack.Current()->row;
  if (row >= 0 && row < actor.m_Skills.count()) actor.m_Skills[row].DrawDescription(&g_BackBuffer, 16, at.y - 24);
  DrawHandCursor();
}

void BattleScene::DrawItemListWindow() {
  const WindowPos& at = BattleWindowPos[5];
  const Vector<ItemStack>& items = g_GameProgress.m_Items;
  DrawItemList(&g_BackBuffer, at.x, at.y, items, m_nListTop, m_nListRows, 1, 0, nullptr, nullptr);
  const int row = g_CursorStack.Current()->row;
  if (row >= 0 && row < items.count()) items[row].DrawDescription(&g_BackBuffer, 16, at.y - 24);
  DrawHandCursor();
}

// --- cursor and effect ---

void BattleScene::AimCursor(const BattleChara& actor, int kind, int id) {
  CursorRec* c = g_CursorStack.Current();
  c->col = 0;
  c->row = 0;
  switch (GetTargetSlot(actor, kind, id)) {
    case TARGETSLOT_FRIEND:
      // The cursor is 32 wide, so 16 in from the left puts its middle at left + 32, the same line
      // the popup and the effect are centred on.
      c->x = m_Friend.m_AimRect.left + 16;
      c->y = m_Friend.m_AimRect.top;
      break;
    case TARGETSLOT_ENEMY:
      c->x = m_Enemy.m_AimRect.left + 16;
      c->y = m_Enemy.m_AimRect.top;
      break;
    case TARGETSLOT_TIME:
      c->x = BattleWindowPos[6].x + 234;
      c->y = BattleWindowPos[6].y - 32;
      break;
    default:
      c->x = 304;
      c->y = BattleWindowPos[7].y - 32;
      break;
  }
}

void BattleScene::SetupEffect(const BattleChara& actor, int kind, int id) {
  m_EffectAnim.sequences = BattleEffectAnim;
  m_EffectAnim.Start(0);
  m_nEffectSD = 17;
  m_nEffectW = 128;
  m_nEffectH = 96;
  int anime = 0, color = COLORANIME_PLAIN;
  if (kind == BATTLECMD_ATTACK) {
    if (actor.m_Equip[0].m_nItem != 0) {
      const ItemData& weapon = g_ItemTable.at(actor.m_Equip[0].m_nItem);
      anime = weapon.m_nAnime;
      color = weapon.m_nColorAnime;
    }
  } else if (kind == BATTLECMD_ITEM) {
    anime = g_ItemTable.at(id).m_nAnime;
    color = g_ItemTable.at(id).m_nColorAnime;
  } else {
    anime = g_SkillTable.at(id).m_nAnime;
    color = g_SkillTable.at(id).m_nColorAnime;
  }
  if (color < 0 || color >= COLORANIME_COUNT) color = COLORANIME_NONE;  // a code the colours do not have
  // A sheet of 256 pixels or more has columns 128 wide with 20 animations each: number 47 is at x
  // 256, y 7 * 48 = 336. In a narrower sheet the same one is at y 2256.
  if (g_SD[17].nWidth >= 256) {
    m_nEffectSrcX = Clamped(int64_t{anime / 20} * 128);
    m_nEffectSrcY = (anime % 20) * 48;
  } else {
    m_nEffectSrcX = 0;
    m_nEffectSrcY = Clamped(int64_t{anime} * 48);
  }
  // Must follow the source position, which ComposeEffectStrip reads from the members.
  PrepareEffectImage(&g_SD[18], color);
  switch (GetTargetSlot(actor, kind, id)) {
    case TARGETSLOT_FRIEND:
      m_nEffectX = m_Friend.m_AimRect.left - 32;
      m_nEffectY = m_Friend.m_AimRect.top;
      break;
    case TARGETSLOT_ENEMY:
      m_nEffectX = m_Enemy.m_AimRect.left - 32;
      m_nEffectY = m_Enemy.m_AimRect.top;
      break;
    case TARGETSLOT_TIME:
      m_nEffectX = BattleWindowPos[6].x - 64 + 250;
      m_nEffectY = BattleWindowPos[6].y - 48;
      break;
    default:
      m_nEffectX = 320 - 64;
      m_nEffectY = BattleWindowPos[7].y - 96;
      break;
  }
}

void BattleScene::ComposeEffectStrip(SD* work) {
  // Surface 18 is also where popups are composed, so a strip lasts only until the next popup is
  // prepared.
  DDFillRect(work, 0, 0, 128, 48, 0);
  DDBltFast(work, 0, 0, 128, 48, &g_SD[17], m_nEffectSrcX, m_nEffectSrcY, 0);
  IndexWorkSurface(128, 48);
}

void BattleScene::PrepareEffectImage(SD* work, int colorCode) {
  // Earlier colour steps turned the working palette in place, so each effect starts again from the
  // master colours; otherwise it would begin shifted.
  std::memcpy(g_PaletteWork, g_Palette, sizeof g_PaletteWork);
  m_bEffectRecolour = colorCode != COLORANIME_NONE;
  // Colour code COLORANIME_RED + 2 copies entries 208 to 215 into all six bands. Codes below
  // COLORANIME_RED keep the master bands, and those other than COLORANIME_NONE still cycle.
  if (colorCode >= COLORANIME_RED) {
    // Every band takes the eight master colours of the code's band.
    const PALETTEENTRY* band = g_Palette + kBandFirst + 8 * (colorCode - COLORANIME_RED);
    for (int b = 0; b < kBandCount; ++b) std::copy(band, band + 8, g_PaletteWork + kBandFirst + 8 * b);
  }
  // After the recolouring, because at 16 and 32 bits the strip is drawn with the working palette
  // as it stands now.
  ComposeEffectStrip(work);
  ShowPaletteEntries(kBandFirst, 255);
}

int BattleScene::StepEffect() {
  const int cell = m_EffectAnim.Step();
  if (cell == -4) {
    counters.effectCycle = TruncToInt(3 * Scale());
    return 1;
  }
  // A device loss can leave the work surface blank: compose it again.
  if (g_SD[18].bLostContent) {
    g_SD[18].bLostContent = 0;
    ComposeEffectStrip(&g_SD[18]);
  }
  // The counter moves only for recoloured effects. At scale 1 every third frame turns the bands.
  if (m_bEffectRecolour && ++counters.effectCycle >= 3 * Scale()) {
    if (++counters.effectShift >= 8 * Scale()) counters.effectShift = 0;
    RotateBands(counters.effectShift);
    // The whole strip, so that the second cell keeps step with the first.
    ApplyBands(128, 48);
    counters.effectCycle = 0;
  }
  DDBlt(&g_BackBuffer, m_nEffectX, m_nEffectY, m_nEffectW, m_nEffectH, &g_SD[m_nEffectSD], 64 * std::max(0, cell), 0,
        64, 48, 1);
  return 0;
}

int BattleScene::StepPopups() {
  if (g_SD[18].bLostContent) {
    g_SD[18].bLostContent = 0;
    for (const BattleChara* u : {&m_Friend, &m_Enemy})
      if (u->m_Popup.active) ComposePopup(u->m_Popup);
  }
  if (++counters.popupCycle >= 6 * Scale()) {
    if (++counters.popupShift >= 8 * Scale()) counters.popupShift = 0;
    RotateBands(counters.popupShift);
    ApplyBands(48, 32);
    counters.popupCycle = 0;
  }
  // A plain | and not ||: both popups must step on every frame, even when the first one has just
  // ended.
  const int ended = m_Friend.StepPopup(&g_BackBuffer) | m_Enemy.StepPopup(&g_BackBuffer);
  if (PalettedDisplay() && ended) counters.popupCycle = TruncToInt(6 * Scale());
  return ended;
}

// Changes memory only; an 8-bit display keeps its old colours until entries are sent to it, as
// ShowBandEntries does.
void BattleScene::ResetWorkingPalette() { std::memcpy(g_PaletteWork, g_Palette, sizeof g_PaletteWork); }

void BattleScene::ShowBandEntries() { ShowPaletteEntries(kBandFirst, kBandLast); }

// --- sound and background ---

void BattleScene::PlayActionSound() {
  DSReleaseBufferGrope(&g_BattleActionSE);
  const BattleChara& actor = ActorSide();
  std::string file;
  if (m_nActionKind == BATTLECMD_ATTACK) {
    const int weapon = actor.m_Equip[0].m_nItem;
    if (weapon == 0 || g_ItemTable.at(weapon).m_strSound.empty()) {
      PlaySE(SE_ATTACK);
      return;
    }
    file = g_ItemTable.at(weapon).m_strSound;
  } else if (m_nActionKind == BATTLECMD_ITEM) {
    file = g_ItemTable.at(m_nItem).m_strSound;
  } else {
    file = g_SkillTable.at(m_nSkill).m_strSound;
  }
  BattleLogF("action sound \"%s\"", file.c_str());
  DSCreateBufferGropeFromFile(&g_BattleActionSE, file.c_str(), g_SystemIni.m_nSeVolume);
}

void BattleScene::PlayCriticalSound() { PlaySE(SE_CRITICAL); }

void BattleScene::PlayMenuSE(int se) { PlaySE(se); }

void BattleScene::LoadBattleBack(int land) {
  // The old picture goes first. Then the land's own file is tried, unless its name is empty, and
  // after it the default one; if both fail, an error is shown and the main window is asked to
  // close.
  DDReleaseSurface(&g_SD[21]);
  const std::string& name = g_LandTable.at(land).m_strBack;
  if (!name.empty() && LoadBackgroundFile(name.c_str())) return;
  if (LoadBackgroundFile("bmp\\back\\デフォルト.bmp")) return;
  ErrorBoxF("背景ビットマップの読み込みに失敗！");
  PostCloseToMainWindow();
}
