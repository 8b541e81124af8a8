// The pictures of the sample game, drawn in code. Each function draws one
// sheet at the size and in the layout the scenes read it; the cell table at
// the end names the pixels a test may probe, and every probe sits on a flat
// part of its cell.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/path.h"
#include "tools/samplegame/builders.h"
#include "tools/samplegame/canvas.h"
#include "tools/samplegame/palette_bmp.h"
#include "tools/samplegame/sample_art.h"

namespace {

// Height of the title's colour gradient. TitleSky divides by it, and the hills start at this row.
constexpr int kTitleSkyRows = 360;
// The horizon of BattleBack: sky and trees end here and the striped ground begins.
constexpr int kBackSkyRows = 280;

// Colours of fixed cells (see the cell table).
constexpr int kHand = SC_MARK + 0, kArrow = SC_MARK + 1, kMarker = SC_MARK + 2, kLeader = SC_MARK + 3;
// Each mark has a palette entry to itself, so the colour at a probe tells which cell was drawn.
// The walker's tunics take the last five marks, 251 to 255, so new marks must not run into them.
constexpr int kMapCursor = SC_MARK + 4, kSwap = SC_MARK + 5, kBlink0 = SC_MARK + 6, kBlink1 = SC_MARK + 7;
constexpr int kTarget = SC_MARK + 8, kNoWeapon = SC_MARK + 9, kNoEquip = SC_MARK + 10;
// The walker's tunic, one shade per facing and frame: down, up, left, right.
constexpr int kWalker[4][2] = {{251, 252}, {253, 254}, {255, 182}, {183, 184}};
// One of the window skin's 32 shades, which fill entries 48 to 79.
constexpr int kTimeBar = 56;
// Planned ticks use the bright colour of a side and done ticks the dark one: entry 3 is dark
// green, entry 5 dark red.
constexpr int kTickA = SC_YELLOW, kTickB = SC_WHITE, kFriendPlanned = SC_GREEN, kFriendDone = 3, kEnemyPlanned = SC_RED,
              kEnemyDone = 5;
constexpr int kClearRibbon = 2, kGameOverRibbon = 5, kGold = 180;
// Entries from the block at 172 that holds faces and props, so these numbers must follow any
// change of order in kMisc.
constexpr int kHair = 173, kEye = 175, kSteel = 176, kSteelDark = 177;
// The ground colour of each map chip and world chip, at the probe (2, 2).
constexpr int kMapChipGround[kSampleMapChips] = {18, 20, 24, 27, 30, 46, 34, 42, 35, 41, 47, 40, 45, 44, 38, 32};
constexpr int kWorldChipGround[10] = {28, 19, 21, 44, 43, 17, 30, 26, 35, 45};
// The main colour of each event graphic (0 is empty).
constexpr int kEventBody[kSampleEventGraphics] = {0, 179, SC_RED, 42, 38, SC_YELLOW, 39, 204};

// A node's flag: red until its stage is cleared, then blue; grey on a closed gate.
int WorldFlag(int row, bool cleared) { return row == 4 ? 9 : cleared ? SC_BLUE : SC_RED; }

// Spreads 32 shades over 360 rows: row 300 gives 300 * 32 / 360 = 26, row 359 gives 31. Row 360
// would give 32, one past the band, so callers must stay below it.
int TitleSky(int y) { return SC_SKY_TOP + y * 32 / kTitleSkyRows; }
// Each shade covers 480 / 32 = 15 rows, so rows 0 to 479 give shades 0 to 31.
int WindowBand(int y) { return SC_WINDOW_TOP + y * 32 / 480; }

// --- the screens -------------------------------------------------------

Canvas DebugSheet() {
  Canvas c(128, 256);
  // Cells are placed by character code, 16 to a row of 8 x 16 cells: 'A' (0x41) goes to column 1,
  // row 4, at (8, 64). The two rows of control codes stay undrawn, and so does everything from
  // 0x7F on.
  for (int code = 0x20; code < 0x7F; ++code) {
    const char s[2] = {static_cast<char>(code), 0};
    c.Text((code % 16) * 8, (code / 16) * 16, s, 16, SC_WHITE);
  }
  return c;
}

Canvas WindowSkin() {
  Canvas c(640, 480);
  for (int y = 0; y < 480; ++y) c.Fill(0, y, 640, 1, WindowBand(y));
  return c;
}

// x is the middle of the castle and ground the row just below its foot. Parts are painted back to
// front, so later ones cover the wall.
void Castle(Canvas& c, int x, int ground) {
  c.Fill(x - 80, ground - 70, 160, 70, 33);
  for (int i = 0; i < 8; ++i) c.Fill(x - 80 + i * 20, ground - 80, 10, 10, 33);
  for (int side : {-1, 1}) {
    // With x = 320 the towers start at 215 and 395. Each is 30 wide and overlaps the wall (240 to
    // 399) by five pixels, which leaves no gap.
    const int tx = x + side * 90 - 15;
    c.Fill(tx, ground - 120, 30, 120, 34);
    c.Triangle(tx - 4, ground - 120, tx + 34, ground - 120, tx + 15, ground - 150, 38);
  }
  // The keep ends at ground - 70, exactly where the wall begins.
  c.Fill(x - 20, ground - 140, 40, 70, 32);
  c.Triangle(x - 26, ground - 140, x + 26, ground - 140, x, ground - 180, 38);
  c.Fill(x - 14, ground - 36, 28, 36, 22);
  for (int i = 0; i < 3; ++i) c.Fill(x - 50 + i * 44, ground - 58, 8, 12, SC_YELLOW);
  c.Line(x, ground - 180, x, ground - 200, kSteelDark);
  c.Fill(x + 1, ground - 200, 12, 7, SC_RED);
}

Canvas TitlePicture() {
  Canvas c(640, 480);
  // The row is held at 359 because TitleSky leaves its band beyond that. The rows further down
  // repeat the last shade until the hills cover them.
  for (int y = 0; y < 480; ++y) c.Fill(0, y, 640, 1, TitleSky(std::min(y, kTitleSkyRows - 1)));
  const int stars[][2] = {{40, 120},  {130, 150}, {210, 105}, {300, 130}, {380, 98},
                          {470, 140}, {560, 112}, {610, 160}, {90, 190},  {520, 200}};
  for (auto& s : stars) c.Fill(s[0], s[1], 2, 2, SC_WHITE);
  c.Disc(540, 240, 26, 181);
  // The foot at 372 is below the far hill's edge, which is never lower than row 370, so no sky
  // shows under the castle.
  Castle(c, 320, 372);
  // Rolling hills in front of the castle.
  for (int x = 0; x < 640; ++x) {
    // A triangle wave between 0 and 80, divided by 8, makes an edge between rows 360 and 370. At x
    // = 10 the phase 70 gives 368; at x = 20 the phase 140 is on the falling side, 80 - 60 = 20,
    // and gives 362.
    const int h1 = 360 + ((x * 7) % 160 < 80 ? (x * 7) % 80 : 80 - (x * 7) % 80) / 8;
    c.Fill(x, h1, 1, 480 - h1, 19);
    // The nearer hill uses the same wave with other numbers, between rows 400 and 415, and is
    // painted over the far one.
    const int h2 = 400 + ((x * 3 + 40) % 120 < 60 ? (x * 3 + 40) % 60 : 60 - (x * 3 + 40) % 60) / 4;
    c.Fill(x, h2, 1, 480 - h2, 18);
  }
  return c;
}

// The top 64 rows hold the logo and the next 96 the three menu labels, 32 rows each. The cell
// table cuts the sheet at row 64, so both parts must keep their heights.
Canvas TitleWords() {
  Canvas c(640, 160);
  c.Fill(0, 8, 640, 48, kGameOverRibbon);
  c.Fill(0, 8, 640, 2, kGold);
  c.Fill(0, 54, 640, 2, kGold);
  const char* title = "ちいさなぼうけん";
  const int tw = Canvas::TextWidth(title, 32);
  // The black copy, two pixels right and down, is drawn first so that the yellow text lies over
  // its own shadow.
  c.Text((640 - tw) / 2 + 2, 18, title, 32, SC_BLACK);
  c.Text((640 - tw) / 2, 16, title, 32, SC_YELLOW);
  const char* labels[3] = {"はじめから", "つづきから", "おわる"};
  for (int i = 0; i < 3; ++i) {
    const int y = 64 + 32 * i;
    // The first bullet covers x 14 to 23 and y 75 to 84. The label cell's probe, (18, 15) from row
    // 64, falls on (18, 79) inside it.
    c.Fill(14, y + 11, 10, 10, SC_YELLOW);
    c.Outline(13, y + 10, 12, 12, SC_BLACK);
    c.Text(39, y + 5, labels[i], 24, SC_BLACK);
    c.Text(38, y + 4, labels[i], 24, SC_WHITE);
  }
  return c;
}

Canvas SymbolSheet() {
  Canvas c(416, 16);
  // One 16 pixel cell per letter, so 'c' starts at x = 32. The four corner pixels go back to
  // colour 0 to round the tile, and the letter starts at column 4 so that column 2 stays plain
  // blue for LetterIcon's probe.
  for (int i = 0; i < 26; ++i) {
    c.Fill(16 * i + 1, 1, 14, 14, SC_BLUE);
    c.Fill(16 * i + 1, 1, 1, 1, 0);
    c.Fill(16 * i + 14, 1, 1, 1, 0);
    c.Fill(16 * i + 1, 14, 1, 1, 0);
    c.Fill(16 * i + 14, 14, 1, 1, 0);
    const char s[2] = {static_cast<char>('a' + i), 0};
    c.Text(16 * i + 4, 0, s, 16, SC_WHITE);
  }
  return c;
}

// --- the accessory sheet -----------------------------------------------

void Walker(Canvas& c, int x, int y, int facing, int frame) {
  // Facing is 0 down, 1 up, 2 left, 3 right. The tunic alone names both facing and frame by its
  // colour, and its block covers the point (16, 18) that WalkerCell probes.
  const int tunic = kWalker[facing][frame];
  // The head is a skin disc first. Seen from behind it is covered whole with hair; otherwise only
  // a strip of hair goes on top.
  c.Disc(x + 16, y + 8, 6, SC_FACE_SKIN);
  if (facing == 1)
    c.Disc(x + 16, y + 8, 6, kHair);
  else
    c.Fill(x + 10, y + 2, 13, 4, kHair);
  // Two eyes from the front, one towards the side the walker looks to, and none from behind.
  if (facing == 0) {
    c.Put(x + 14, y + 9, kEye);
    c.Put(x + 18, y + 9, kEye);
  } else if (facing == 2) {
    c.Put(x + 12, y + 9, kEye);
  } else if (facing == 3) {
    c.Put(x + 20, y + 9, kEye);
  }
  c.Fill(x + 10, y + 14, 12, 10, tunic);
  c.Fill(x + 8, y + 15, 2, 7, SC_FACE_SKIN);
  c.Fill(x + 22, y + 15, 2, 7, SC_FACE_SKIN);
  // The two frames swap a long and a short leg, which reads as a step when they alternate.
  const int left = frame == 0 ? 7 : 4, right = frame == 0 ? 4 : 7;
  c.Fill(x + 11, y + 24, 4, left, 7);
  c.Fill(x + 17, y + 24, 4, right, 7);
  c.Outline(x, y, 32, 32, SC_BLACK);
}

// Cells of 32 and 16 pixels share the sheet, and coordinates are written as cell origin plus
// offset, such as 64 + 2. Moving a cell means changing its row in kCells as well, or WalkerCell
// for the walker.
Canvas AccessorySheet() {
  Canvas c(128, 192);
  c.Triangle(4, 4, 4, 28, 28, 16, kHand);
  c.Outline(0, 0, 32, 32, SC_BLACK);
  c.Triangle(64 + 2, 2, 64 + 2, 13, 64 + 13, 8, kArrow);
  c.Outline(64, 0, 16, 16, SC_BLACK);
  c.Triangle(80 + 8, 2, 80 + 2, 8, 80 + 14, 8, kMarker);
  c.Triangle(80 + 8, 14, 80 + 2, 8, 80 + 14, 8, kMarker);
  c.Outline(80, 0, 16, 16, SC_BLACK);
  // A crown: the bar carries the probe at (8, 10), and three triangles stand on it as points.
  c.Fill(64 + 2, 16 + 7, 12, 6, kLeader);
  c.Triangle(64 + 2, 16 + 7, 64 + 5, 16 + 7, 64 + 2, 16 + 2, kLeader);
  c.Triangle(64 + 6, 16 + 7, 64 + 10, 16 + 7, 64 + 8, 16 + 2, kLeader);
  c.Triangle(64 + 11, 16 + 7, 64 + 14, 16 + 7, 64 + 14, 16 + 2, kLeader);
  c.Outline(64, 16, 16, 16, SC_BLACK);
  c.Frame(0, 32, 32, 32, kMapCursor, 2);
  c.Frame(32, 32, 32, 32, kSwap, 2);
  c.Frame(36, 36, 24, 24, kSwap, 1);
  // Both blink cells set the same pixels, a checkerboard with a full border, and differ only in
  // colour. The probe (2, 2) has an even sum, so it is a set pixel.
  for (int k = 0; k < 2; ++k)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if ((x + y) % 2 == 0 || x == 0 || y == 0 || x == 31 || y == 31)
          c.Put(32 * k + x, 64 + y, k ? kBlink1 : kBlink0);
  // Bit 0 of corner picks the right side and bit 1 the bottom. Corner 3 starts at (22, 118), and
  // its bars lie on the outer edges, at row 126 and column 30.
  for (int corner = 0; corner < 4; ++corner) {
    const int x = corner % 2 ? 22 : 0, y = 96 + (corner / 2 ? 22 : 0);
    c.Fill(x, corner / 2 ? y + 8 : y, 10, 2, kTarget);
    c.Fill(corner % 2 ? x + 8 : x, y, 2, 10, kTarget);
  }
  c.Disc(16, 112, 2, kTarget);
  c.Line(64 + 3, 96 + 12, 64 + 12, 96 + 3, kNoWeapon, 2);
  c.Fill(64 + 6, 96 + 6, 4, 4, kNoWeapon);
  c.Outline(64, 96, 16, 16, SC_BLACK);
  c.Fill(80 + 3, 96 + 2, 10, 8, kNoEquip);
  c.Triangle(80 + 3, 96 + 9, 80 + 12, 96 + 9, 80 + 8, 96 + 14, kNoEquip);
  c.Outline(80, 96, 16, 16, SC_BLACK);
  // Indexed by facing, and not in reading order: left is below up, and right is below down.
  // WalkerCell holds the same table, and the two must agree.
  const int walkerAt[4][2] = {{0, 128}, {64, 128}, {64, 160}, {0, 160}};
  for (int f = 0; f < 4; ++f)
    for (int frame = 0; frame < 2; ++frame) Walker(c, walkerAt[f][0] + 32 * frame, walkerAt[f][1], f, frame);
  return c;
}

// --- characters --------------------------------------------------------

bool IsSlime(int picture) { return picture == 3; }

// A map chip of class picture p: a figure standing on a ring in the side's colour.
void UnitChip(Canvas& c, int x, int y, int picture, bool enemy) {
  const int body = SampleUnitBody(picture);
  // The ring is drawn first and the figure over it. Body and weapon end above row 28, so the
  // ring's middle stays visible for UnitChipCell.
  c.Ellipse(x + 16, y + 28, 12, 3, enemy ? SC_ENEMY_RING : SC_FRIEND_RING);
  if (IsSlime(picture)) {
    c.Ellipse(x + 16, y + 19, 11, 8, body);
    c.Put(x + 12, y + 18, SC_BLACK);
    c.Put(x + 20, y + 18, SC_BLACK);
  } else {
    c.Fill(x + 10, y + 13, 12, 12, body);
    c.Disc(x + 16, y + 8, 5, SC_SKIN);
    if (picture == 2) c.Triangle(x + 9, y + 6, x + 23, y + 6, x + 16, y - 2 + 2, body);
    // The weapon is on the left for an enemy and on the right for a friend, so the sides differ in
    // more than the ring.
    c.Line(enemy ? x + 8 : x + 24, y + 12, enemy ? x + 8 : x + 24, y + 24, kSteel);
  }
  c.Outline(x, y, 32, 32, SC_BLACK);
}

Canvas MapCharaSheet() {
  // One row per picture, with the friend's chip in the left column and the enemy's in the right.
  Canvas c(64, 32 * kSamplePictures);
  for (int p = 0; p < kSamplePictures; ++p) {
    UnitChip(c, 0, 32 * p, p, false);
    UnitChip(c, 32, 32 * p, p, true);
  }
  return c;
}

// A battle cell of class picture p, facing right: 0 standing, 1 striking, 2 hit.
void BattleFigure(Canvas& c, int x, int y, int picture, int cell) {
  const int body = SampleUnitBody(picture);
  // A hit figure shifts three pixels back, away from the opponent it faces. BattleCell repeats
  // this shift for its probe.
  const int lean = cell == 2 ? -3 : 0;
  if (IsSlime(picture)) {
    // The slime strikes by flattening: its radii go from 16 x 13 to 19 x 10.
    c.Ellipse(x + 24 + lean, y + 32, 16 + (cell == 1 ? 3 : 0), 13 - (cell == 1 ? 3 : 0), body);
    c.Ellipse(x + 20 + lean, y + 26, 4, 3, 178);
    c.Fill(x + 26 + lean, y + 28, 2, 4, SC_BLACK);
    c.Fill(x + 33 + lean, y + 28, 2, 4, SC_BLACK);
  } else {
    c.Fill(x + 14 + lean, y + 22, 18, 18, body);
    c.Fill(x + 16 + lean, y + 40, 5, 7, 7);
    c.Fill(x + 25 + lean, y + 40, 5, 7, 7);
    c.Disc(x + 23 + lean, y + 13, 8, SC_FACE_SKIN);
    c.Fill(x + 15 + lean, y + 4, 16, 5, picture % 2 ? kHair : 174);
    c.Put(x + 27 + lean, y + 13, kEye);
    if (picture == 2) c.Triangle(x + 12 + lean, y + 7, x + 34 + lean, y + 7, x + 23 + lean, y - 6 + 6, body);
    // A strike holds the weapon level and forward; in the other two cells it is raised at a slant
    // and moves with the lean.
    if (cell == 1)
      c.Line(x + 32, y + 28, x + 46, y + 28, kSteel, 3);
    else
      c.Line(x + 34 + lean, y + 36, x + 40 + lean, y + 16, kSteel, 3);
    if (cell == 2) c.Fill(x + 36, y + 8, 4, 4, SC_WHITE);
  }
  c.Outline(x, y, 48, 48, SC_BLACK);
}

// The sheet's figures face left, as the enemy stands on the right of a
// battle; the friend's side draws them mirrored, facing right.
Canvas CharacterSheet() {
  Canvas right(144, 48 * kSamplePictures);
  for (int p = 0; p < kSamplePictures; ++p)
    for (int cell = 0; cell < 3; ++cell) BattleFigure(right, 48 * cell, 48 * p, p, cell);
  Canvas c(144, 48 * kSamplePictures);
  // Mirrors inside each 48 pixel cell: column 50 reads column 48 + 47 - 2 = 93. Turning the whole
  // row round instead would also swap the standing and the hit cell.
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) c.Put(x, y, right.At(48 * (x / 48) + 47 - x % 48, y));
  return c;
}

// --- maps --------------------------------------------------------------

void MapChip(Canvas& c, int x, int y, int chip) {
  // The ground fills the cell first, and the details of every chip keep clear of (2, 2), where
  // MapChipCell expects this colour.
  const int g = kMapChipGround[chip];
  c.Fill(x, y, 32, 32, g);
  switch (chip) {
    case CHIP_GRASS:
      // The remainders scatter four tufts without a table: (8, 10), (19, 17), (10, 24) and (21,
      // 15) inside the cell.
      for (int i = 0; i < 4; ++i) c.Fill(x + 8 + (i * 11) % 20, y + 10 + (i * 7) % 16, 1, 3, 17);
      break;
    case CHIP_FOREST:
      for (int i = 0; i < 2; ++i) {
        c.Triangle(x + 6 + 14 * i, y + 22, x + 18 + 14 * i, y + 22, x + 12 + 14 * i, y + 6, 21);
        c.Fill(x + 11 + 14 * i, y + 22, 2, 5, 22);
      }
      break;
    case CHIP_MOUNTAIN:
      c.Triangle(x + 4, y + 30, x + 28, y + 30, x + 16, y + 6, 25);
      // The cap shares the peak and the slope of the mountain (half as wide as high on each side),
      // so their edges line up.
      c.Triangle(x + 12, y + 14, x + 20, y + 14, x + 16, y + 6, 41);
      break;
    case CHIP_WATER:
      for (int i = 0; i < 3; ++i) c.Fill(x + 6 + 8 * i, y + 8 + 8 * i, 8, 1, 26);
      break;
    case CHIP_ROAD:
      c.Fill(x, y + 6, 32, 1, 31);
      c.Fill(x, y + 25, 32, 1, 31);
      break;
    case CHIP_FLOOR: c.Frame(x + 6, y + 6, 26, 26, 32); break;
    case CHIP_WALL:
      for (int r = 0; r < 4; ++r) c.Fill(x, y + 7 + 8 * r, 32, 1, 33);
      break;
    case CHIP_BRIDGE:
      for (int r = 0; r < 4; ++r) c.Fill(x, y + 7 + 8 * r, 32, 1, 22);
      break;
    // Chips without a case of their own get a plain square in the middle, in a second colour where
    // the ground is 38.
    default: c.Fill(x + 12, y + 12, 8, 8, g == 38 ? 5 : 9); break;
  }
}

Canvas MapChipSheet() {
  Canvas c(256, 32 * (kSampleMapChips / 8));
  // Eight chips to a row: chip 9 goes to (32, 32).
  for (int i = 0; i < kSampleMapChips; ++i) MapChip(c, 32 * (i % 8), 32 * (i / 8), i);
  return c;
}

// Five cells to a row, so the top row holds kinds 0 to 4 and the bottom row 5 to 9. As on the map
// chips, no detail touches the probe (2, 2). Kind 8 is its ground colour alone.
Canvas WorldChipSheet() {
  Canvas c(160, 64);
  for (int n = 0; n < 10; ++n) {
    const int x = 32 * (n % 5), y = 32 * (n / 5);
    c.Fill(x, y, 32, 32, kWorldChipGround[n]);
    switch (n) {
      case 0:
      case 4:
        for (int i = 0; i < 3; ++i) c.Fill(x + 5 + 9 * i, y + 9 + 8 * (i % 2), 6, 1, 26);
        break;
      case 1:
        c.Triangle(x + 4, y + 30, x + 28, y + 30, x + 16, y + 5, 24);
        c.Triangle(x + 12, y + 13, x + 20, y + 13, x + 16, y + 5, 41);
        break;
      case 2:
        for (int i = 0; i < 3; ++i) c.Triangle(x + 4 + 9 * i, y + 26, x + 14 + 9 * i, y + 26, x + 9 + 9 * i, y + 8, 20);
        break;
      case 3: c.Fill(x + 4, y + 12, 24, 14, 25); break;
      case 5:
        c.Fill(x + 10, y + 12, 1, 3, 18);
        c.Fill(x + 22, y + 20, 1, 3, 18);
        break;
      case 6:
        c.Fill(x, y + 6, 32, 1, 31);
        c.Fill(x, y + 25, 32, 1, 31);
        break;
      case 7:
        for (int r = 0; r < 3; ++r) c.Fill(x + 6, y + 8 + 8 * r, 20, 4, 42);
        break;
      case 9:
        for (int i = 0; i < 5; ++i) c.Fill(x + 6 + (i * 9) % 22, y + 8 + (i * 5) % 18, 3, 3, i % 2 ? 36 : 37);
        break;
      default: break;
    }
  }
  return c;
}

Canvas WorldEventSheet() {
  Canvas c(64, 32 * kSampleWorldRows);
  for (int row = 0; row < kSampleWorldRows; ++row)
    for (int cleared = 0; cleared < 2; ++cleared) {
      const int x = 32 * cleared, y = 32 * row;
      const int flag = WorldFlag(row, cleared);
      switch (row) {
        case 0:
          c.Fill(x + 8, y + 16, 16, 12, 39);
          c.Triangle(x + 5, y + 16, x + 27, y + 16, x + 16, y + 7, 38);
          break;
        // The castle and its closed form share one shape; the closed one has a darker wall and a
        // steel door.
        case 2:
        case 4:
          c.Fill(x + 4, y + 12, 24, 18, row == 4 ? 34 : 32);
          c.Fill(x + 4, y + 8, 6, 4, 32);
          c.Fill(x + 22, y + 8, 6, 4, 32);
          c.Fill(x + 13, y + 20, 6, 10, row == 4 ? kSteelDark : 22);
          break;
        case 3:
          c.Ellipse(x + 16, y + 22, 12, 9, 25);
          c.Ellipse(x + 16, y + 25, 5, 5, SC_BLACK);
          break;
        default:
          c.Fill(x + 10, y + 12, 12, 18, 33);
          c.Triangle(x + 8, y + 12, x + 24, y + 12, x + 16, y + 4, 38);
          break;
      }
      c.Line(x + 16, y + 1, x + 16, y + 9, kSteelDark);
      // Drawn after the building so that nothing covers it: WorldEventCell probes the flag at (20,
      // 3).
      c.Fill(x + 17, y + 1, 8, 5, flag);
      c.Outline(x, y, 32, 32, SC_BLACK);
    }
  return c;
}

void EventGraphic(Canvas& c, int x, int y, int g, int frame) {
  const int body = kEventBody[g];
  switch (g) {
    // Leaves before the outline, so the cell of graphic 0 stays entirely undrawn.
    case 0: return;
    case 1:  // a treasure chest
      c.Fill(x + 6, y + 14, 20, 14, body);
      c.Fill(x + 6, y + 10, 20, 4, 7);
      c.Fill(x + 14, y + 15, 4, 4, kGold);
      break;
    case 2:  // the goal flag
      c.Fill(x + 8, y + 2, 2, 28, kSteelDark);
      // The cloth hangs two pixels lower in the second frame, so it seems to wave.
      c.Fill(x + 10, y + 14 + (frame ? 2 : 0), 14, 10, body);
      break;
    case 3:  // a signpost
      c.Fill(x + 15, y + 14, 3, 16, 22);
      c.Fill(x + 6, y + 14, 20, 10, body);
      break;
    case 4:  // the merchant's tent
      c.Triangle(x + 2, y + 28, x + 30, y + 28, x + 16, y + 12, body);
      c.Fill(x + 13, y + 20, 6, 8, 39);
      break;
    case 6:  // a house
      c.Fill(x + 6, y + 14, 20, 14, body);
      c.Triangle(x + 3, y + 14, x + 29, y + 14, x + 16, y + 4, 38);
      break;
    default:  // a sparkle, a portal
      c.Disc(x + 16, y + 18, 8, body);
      break;
  }
  // The second frame of every drawn graphic carries this white dot, and EventCell tells the frames
  // apart by it at (26, 4).
  if (frame) c.Fill(x + 25, y + 3, 3, 3, SC_WHITE);
  c.Outline(x, y, 32, 32, SC_BLACK);
}

Canvas EventSheet() {
  Canvas c(64, 480);
  for (int g = 0; g < kSampleEventGraphics; ++g)
    for (int frame = 0; frame < 2; ++frame) EventGraphic(c, (g / 15) * 64 + 32 * frame, (g % 15) * 32, g, frame);
  return c;
}

// --- the battle --------------------------------------------------------

Canvas TimeSheet() {
  Canvas c(560, 32);
  c.Fill(0, 0, 500, 32, kTimeBar);
  c.Frame(0, 0, 500, 32, SC_FRAME, 2);
  // Notches every 50 pixels, only in rows 24 to 29, so the bar's probe at (250, 12) misses the one
  // at x = 250.
  for (int i = 1; i < 10; ++i) c.Fill(50 * i, 24, 1, 6, SC_FRAME);
  // The tick marks stand to the right of the 500 pixel bar, each four pixels wide. The x values
  // are repeated in kCells.
  const int ticks[][2] = {{512, kTickA},      {516, kTickB},        {528, kFriendPlanned},
                          {536, kFriendDone}, {544, kEnemyPlanned}, {552, kEnemyDone}};
  for (auto& t : ticks) c.Fill(t[0], 0, 4, 32, t[1]);
  return c;
}

// Wraps any shade into the band's eight entries. C++ keeps the sign in a remainder, so -3 % 8 is
// -3, and adding 8 before the second remainder gives 5. The slash needs this, as its shades start
// at -8.
int BandShade(int band, int i) { return SC_BAND0 + 8 * band + ((i % 8) + 8) % 8; }

Canvas EffectSheet() {
  Canvas c(128, 48 * kSampleEffects);
  for (int d = 0; d < kSampleEffects; ++d)
    for (int cell = 0; cell < 2; ++cell) {
      const int x0 = 64 * cell, y0 = 48 * d;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          const int dx = x - 32, dy = y - 24;
          bool on = false;
          int shade = 0;
          if (d == 0) {  // a slash, wider in its second cell
            // Set where the point is near a line that rises to the right through the cell's
            // middle; the limit is half the stroke's height.
            on = std::abs(dx * 3 / 4 + dy) < (cell ? 9 : 5);
            shade = (x / 4) - 8;
          } else {  // bursts: rings that grow in the second cell
            // The larger radius, 22, still fits the 48 pixel height, which leaves 24 on each side
            // of the middle.
            const int r2 = dx * dx + dy * dy, limit = cell ? 22 : 14;
            // Effect 3 keeps only the parts of the disc near the two axes and one diagonal, which
            // makes it a star of rays.
            on = r2 <= limit * limit && (d != 3 || std::abs(dx) < 3 || std::abs(dy) < 3 || std::abs(dx - dy) < 3);
            // The shade follows the distance from the middle, one step per three pixels, so the
            // band appears as rings. It is 0 at the middle, as EffectCell expects.
            shade = static_cast<int>(std::sqrt(static_cast<double>(r2))) / 3;
          }
          if (on) c.Put(x0 + x, y0 + y, BandShade(d == 2 ? 2 : d, shade));
        }
    }
  return c;
}

constexpr int kDigitBand[4] = {5, 0, 4, 2};  // MISS, damage, (unused), healing

// Row 0 is the word MISS in one 48 x 32 cell; rows 1 to 3 hold the digits in 16 x 32 cells, a row
// per kind. The glyph's own row picks the shade, so each character runs through its band from top
// to bottom.
Canvas NumberSheet() {
  Canvas c(160, 128);
  const char* miss = "MISS";
  for (int i = 0; i < 4; ++i) {
    const char s[2] = {miss[i], 0};
    for (int fy = 0; fy < 7; ++fy)
      for (int fx = 0; fx < 5; ++fx)
        if (Canvas::BlockPixel(s[0], fx, fy)) c.Fill(12 * i + fx * 2, 9 + fy * 2, 2, 2, BandShade(kDigitBand[0], fy));
  }
  c.Outline(0, 0, 48, 32, SC_BLACK);
  for (int kind = 1; kind < 4; ++kind)
    for (int digit = 0; digit < 10; ++digit) {
      const int x = 16 * digit, y = 32 * kind;
      for (int fy = 0; fy < 7; ++fy)
        for (int fx = 0; fx < 5; ++fx)
          if (Canvas::BlockPixel(static_cast<char>('0' + digit), fx, fy))
            c.Fill(x + fx * 3, y + 5 + fy * 3, 3, 3, BandShade(kDigitBand[kind], fy));
      c.Outline(x, y, 16, 32, SC_BLACK);
    }
  return c;
}

// Each banner fills half of the sheet, 128 rows, with the ribbon on rows 20 to 107. The cell table
// relies on the ribbon reaching the left edge, where it probes.
void Banner(Canvas& c, int y, int ribbon, const char* word, const char* jp, int letters) {
  c.Fill(0, y + 20, 320, 88, ribbon);
  c.Fill(0, y + 20, 320, 3, kGold);
  c.Fill(0, y + 105, 320, 3, kGold);
  const int w = Canvas::BlockTextWidth(word, 4);
  c.BlockText((320 - w) / 2 + 2, y + 34, word, 4, SC_BLACK);
  c.BlockText((320 - w) / 2, y + 32, word, 4, letters);
  const int jw = Canvas::TextWidth(jp, 24);
  c.Text((320 - jw) / 2, y + 72, jp, 24, SC_WHITE);
}

Canvas WordSheet() {
  Canvas c(320, 256);
  Banner(c, 0, kClearRibbon, "STAGE CLEAR", "ステージクリア", SC_YELLOW);
  Banner(c, 128, kGameOverRibbon, "GAME OVER", "ゲームオーバー", SC_WHITE);
  return c;
}

Canvas BattleBack() {
  Canvas c(640, 480);
  c.Fill(0, 0, 640, kBackSkyRows, 26);
  for (int i = 0; i < 4; ++i) c.Ellipse(120 + 150 * i, 60 + 30 * (i % 2), 50, 14, SC_WHITE);
  c.Fill(0, kBackSkyRows - 40, 640, 40, 19);
  for (int x = 0; x < 640; x += 64) c.Triangle(x, kBackSkyRows, x + 64, kBackSkyRows, x + 32, kBackSkyRows - 60, 21);
  // Stripes of 40 rows: 280 / 40 = 7 is odd and starts with colour 17, then row 320 changes to 18.
  for (int y = kBackSkyRows; y < 480; ++y) c.Fill(0, y, 640, 1, (y / 40) % 2 ? 17 : 18);
  return c;
}

Canvas DefaultBack() {
  Canvas c(640, 480, 34);
  // Bricks of 48 x 24, with joints on the last row and the last column of each. Odd rows move by
  // half a brick: the first joint is at x = 47 in row 0 and at x = 23 in row 1.
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 640; ++x)
      if (y % 24 == 23 || (x + (y / 24 % 2) * 24) % 48 == 47) c.Put(x, y, 33);
  c.Fill(0, 320, 640, 160, 46);
  for (int x = 0; x < 640; x += 80) c.Fill(x, 320, 1, 160, 32);
  return c;
}

// --- the cell table ----------------------------------------------------

// The picture of each surface row the sample fills (row 21 as the grass land names it).
const char* const kSurfaceFile[23] = {"bmp\\Palette.bmp",
                                      "bmp\\Debug.bmp",
                                      "bmp\\Window.bmp",
                                      "bmp\\Title.bmp",
                                      "bmp\\TitleWord.bmp",
                                      "bmp\\Symbol.bmp",
                                      "bmp\\Accessory.bmp",
                                      "bmp\\Character.bmp",
                                      "bmp\\Character.bmp",
                                      "bmp\\WorldMapChip.bmp",
                                      "bmp\\WorldEvent.bmp",
                                      "",
                                      "bmp\\MapChip.bmp",
                                      "bmp\\MapChara.bmp",
                                      "bmp\\MapChara.bmp",
                                      "bmp\\Event.bmp",
                                      "bmp\\Time.bmp",
                                      "bmp\\Effect.bmp",
                                      "",
                                      "bmp\\Number.bmp",
                                      "bmp\\Word.bmp",
                                      "bmp\\back\\Back_Grass.bmp",
                                      ""};

// Position and size are in sheet pixels, but the probe counts from the cell's own corner. The
// surface number also picks the file, so it must be a row of kSurfaceFile.
SampleCell Cell(int surface, int x, int y, int w, int h, int px, int py, int colour) {
  SampleCell c;
  c.file = kSurfaceFile[surface];
  c.surface = surface;
  c.x = x;
  c.y = y;
  c.w = w;
  c.h = h;
  c.probeX = px;
  c.probeY = py;
  c.colour = colour;
  return c;
}

// Surface row 21 can show either background, and the table names the grass one, so the file is
// replaced here.
SampleCell DefaultBackCell() {
  SampleCell c = Cell(21, 0, 0, 640, 480, 8, 8, 34);
  c.file = "bmp\\back\\デフォルト.bmp";
  return c;
}

// SampleCellOf indexes this by SAMPLECELL, so the rows must keep the order of that enum. A picture
// that changes its layout or colour needs its row here changed too.
const SampleCell kCells[CELL_COUNT] = {
    Cell(3, 0, 0, 640, 480, 8, 300, TitleSky(300)),
    Cell(4, 0, 0, 640, 64, 4, 32, kGameOverRibbon),
    Cell(4, 0, 64, 160, 96, 18, 15, SC_YELLOW),
    Cell(2, 0, 0, 640, 480, 4, 4, WindowBand(4)),
    Cell(6, 0, 0, 32, 32, 12, 16, kHand),
    Cell(6, 64, 0, 16, 16, 5, 8, kArrow),
    Cell(6, 80, 0, 16, 16, 8, 8, kMarker),
    Cell(6, 64, 16, 16, 16, 8, 10, kLeader),
    Cell(6, 0, 32, 32, 32, 1, 16, kMapCursor),
    Cell(6, 32, 32, 32, 32, 1, 16, kSwap),
    Cell(6, 0, 64, 32, 32, 2, 2, kBlink0),
    Cell(6, 32, 64, 32, 32, 2, 2, kBlink1),
    Cell(6, 0, 96, 32, 32, 1, 1, kTarget),
    Cell(6, 64, 96, 16, 16, 8, 8, kNoWeapon),
    Cell(6, 80, 96, 16, 16, 8, 5, kNoEquip),
    Cell(16, 0, 0, 500, 32, 250, 12, kTimeBar),
    Cell(16, 512, 0, 4, 32, 1, 16, kTickA),
    Cell(16, 516, 0, 4, 32, 1, 16, kTickB),
    Cell(16, 528, 0, 4, 32, 1, 16, kFriendPlanned),
    Cell(16, 536, 0, 4, 32, 1, 16, kFriendDone),
    Cell(16, 544, 0, 4, 32, 1, 16, kEnemyPlanned),
    Cell(16, 552, 0, 4, 32, 1, 16, kEnemyDone),
    Cell(20, 0, 0, 320, 128, 4, 64, kClearRibbon),
    Cell(20, 0, 128, 320, 128, 4, 64, kGameOverRibbon),
    Cell(19, 0, 0, 48, 32, 0, 9, SC_BAND0 + 8 * kDigitBand[0]),
    Cell(21, 0, 0, 640, 480, 8, 8, 26),
    DefaultBackCell(),
};

// The first set pixel of a block glyph drawn at `scale` from (ox, oy), and its row.
void FirstBlockPixel(char ch, int scale, int ox, int oy, int& px, int& py, int& fy) {
  // fy is the caller's variable and the loop counter at once, so returning leaves it at the row
  // found. The point is the middle of the block: at scale 3 from (0, 5), glyph pixel (0, 0) gives
  // (1, 6). A glyph with no pixel sets all three to 0.
  for (fy = 0; fy < 7; ++fy)
    for (int fx = 0; fx < 5; ++fx)
      if (Canvas::BlockPixel(ch, fx, fy)) {
        px = ox + fx * scale + scale / 2;
        py = oy + fy * scale + scale / 2;
        return;
      }
  px = py = fy = 0;
}

}  // namespace

// An id outside the table gives the first row instead of reading past the end.
const SampleCell& SampleCellOf(SAMPLECELL id) { return kCells[id >= 0 && id < CELL_COUNT ? id : 0]; }

SampleCell WalkerCell(int facing, int frame) {
  const int at[4][2] = {{0, 128}, {64, 128}, {64, 160}, {0, 160}};
  // The masks wrap odd values instead of refusing them: facing 5 counts as 1, frame 2 as 0.
  const int f = facing & 3, k = frame & 1;
  return Cell(6, at[f][0] + 32 * k, at[f][1], 32, 32, 16, 18, kWalker[f][k]);
}

SampleCell MapChipCell(int chip) {
  const int n = chip >= 0 && chip < kSampleMapChips ? chip : 0;
  return Cell(12, 32 * (n % 8), 32 * (n / 8), 32, 32, 2, 2, kMapChipGround[n]);
}

SampleCell UnitChipCell(int picture, bool enemy) {
  const int p = picture >= 0 && picture < kSamplePictures ? picture : 0;
  // The probe is the middle of the ring, so it tells the side and not which picture is shown.
  return Cell(13, (p / 15) * 64 + (enemy ? 32 : 0), (p % 15) * 32, 32, 32, 16, 28,
              enemy ? SC_ENEMY_RING : SC_FRIEND_RING);
}

SampleCell FaceCell(int picture) { return BattleCell(picture, 0); }

SampleCell BattleCell(int picture, int cell) {
  const int p = picture >= 0 && picture < kSamplePictures ? picture : 0;
  const int c = cell >= 0 && cell < 3 ? cell : 0;
  const int lean = c == 2 ? -3 : 0;
  // These points lie on the body in all three cells. The mirror turns column 20 into 47 - 20 = 27,
  // and for a hit figure column 17 into 30.
  const int drawnX = IsSlime(p) ? 24 + lean : 20 + lean;  // drawn facing right, then mirrored
  return Cell(7, 48 * c, 48 * p, 48, 48, 47 - drawnX, IsSlime(p) ? 38 : 32, SampleUnitBody(p));
}

SampleCell WorldChipCell(int cell) {
  const int n = cell >= 0 && cell < 10 ? cell : 0;
  return Cell(9, 32 * (n % 5), 32 * (n / 5), 32, 32, 2, 2, kWorldChipGround[n]);
}

SampleCell WorldEventCell(int row, bool cleared) {
  const int r = row >= 0 && row < kSampleWorldRows ? row : 0;
  return Cell(10, cleared ? 32 : 0, 32 * r, 32, 32, 20, 3, WorldFlag(r, cleared));
}

SampleCell EventCell(int graphic, int frame) {
  // Graphic 0 has nothing to probe, so it falls back to 1 like numbers out of range.
  const int g = graphic > 0 && graphic < kSampleEventGraphics ? graphic : 1;
  const int k = frame & 1;
  const int x = (g / 15) * 64 + 32 * k, y = (g % 15) * 32;
  if (k) return Cell(15, x, y, 32, 32, 26, 4, SC_WHITE);
  // A point on the main colour for each graphic in its first frame, clear of doors, poles and
  // locks.
  const int probe[kSampleEventGraphics][2] = {{0, 0},  {10, 24}, {18, 18}, {10, 18},
                                              {8, 26}, {16, 18}, {10, 24}, {16, 18}};
  return Cell(15, x, y, 32, 32, probe[g][0], probe[g][1], kEventBody[g]);
}

SampleCell LetterIcon(char letter) {
  const int i = letter >= 'a' && letter <= 'z' ? letter - 'a' : 0;
  return Cell(5, 16 * i, 0, 16, 16, 2, 8, SC_BLUE);
}

SampleCell DigitCell(int kind, int digit) {
  // Kind 0 is the word MISS and has no digits, so it becomes kind 1.
  const int k = kind >= 1 && kind <= 3 ? kind : 1;
  const int d = digit >= 0 && digit <= 9 ? digit : 0;
  int px, py, fy;
  // Each digit has its first pixel elsewhere, so the probe is searched for, and the row found also
  // gives the shade.
  FirstBlockPixel(static_cast<char>('0' + d), 3, 0, 5, px, py, fy);
  return Cell(19, 16 * d, 32 * k, 16, 32, px, py, BandShade(kDigitBand[k], fy));
}

SampleCell EffectCell(int anime, int cell) {
  const int d = anime >= 0 && anime < kSampleEffects ? anime : 0;
  const int band = d == 2 ? 2 : d;
  // At the middle every effect is set and has shade 0: the slash computes 32 / 4 - 8, the bursts a
  // distance of 0.
  return Cell(17, 64 * (cell & 1), 48 * d, 64, 48, 32, 24, BandShade(band, 0));
}

// Draws every sheet anew on each call. Character.bmp and MapChara.bmp serve two surface rows each
// but are listed once, as one file.
std::vector<SamplePicture> SamplePictures() {
  return {
      {"bmp\\Palette.bmp", PaletteBmp(SamplePalette())},
      {"bmp\\Debug.bmp", DebugSheet().Bmp()},
      {"bmp\\Window.bmp", WindowSkin().Bmp()},
      {"bmp\\Title.bmp", TitlePicture().Bmp()},
      {"bmp\\TitleWord.bmp", TitleWords().Bmp()},
      {"bmp\\Symbol.bmp", SymbolSheet().Bmp()},
      {"bmp\\Accessory.bmp", AccessorySheet().Bmp()},
      {"bmp\\Character.bmp", CharacterSheet().Bmp()},
      {"bmp\\WorldMapChip.bmp", WorldChipSheet().Bmp()},
      {"bmp\\WorldEvent.bmp", WorldEventSheet().Bmp()},
      {"bmp\\MapChip.bmp", MapChipSheet().Bmp()},
      {"bmp\\MapChara.bmp", MapCharaSheet().Bmp()},
      {"bmp\\Event.bmp", EventSheet().Bmp()},
      {"bmp\\Time.bmp", TimeSheet().Bmp()},
      {"bmp\\Effect.bmp", EffectSheet().Bmp()},
      {"bmp\\Number.bmp", NumberSheet().Bmp()},
      {"bmp\\Word.bmp", WordSheet().Bmp()},
      {"bmp\\back\\Back_Grass.bmp", BattleBack().Bmp()},
      {"bmp\\back\\デフォルト.bmp", DefaultBack().Bmp()},
  };
}

bool WriteSamplePictures() {
  // Drawn once per process: tests write the game again and again.
  static const std::vector<std::pair<const char*, std::string>> files = [] {
    std::vector<std::pair<const char*, std::string>> list;
    // Only the path's pointer is kept. It outlives the temporary list because the paths are string
    // literals.
    for (const SamplePicture& p : SamplePictures()) list.emplace_back(p.path, EncodeBmp(p.bmp));
    return list;
  }();
  for (const char* dir : {"bmp", "bmp\\back"})
    if (!CreateDataDirectory(dir)) return false;
  // Stops at the first file that fails; those before it stay written.
  for (const auto& [path, bytes] : files)
    if (!build::WriteDataFile(path, bytes)) return false;
  return true;
}
