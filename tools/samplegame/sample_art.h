#pragma once
// The sample game's pictures: its palette, every picture of the surface table
// at the size and layout the scenes draw from, and a table of the cells the
// scenes use. Each cell holds flat palette colours, and the table names one
// pixel of each cell with its palette number, so that a test can look for
// that colour where a scene should have drawn the cell.
//
// The pictures are 8-bit with the sample palette; index 0 is the transparent
// colour (magenta) and fills every see-through pixel. Map characters use only
// palette numbers whose number + 3 is their dimmed twin, so the recoloured
// copy of the sheet shows units that have acted greyed out.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/samplegame/bmp_writer.h"

// Palette numbers the pictures and the game use by name.
enum SAMPLECOLOUR : int {
  SC_TRANSPARENT = 0,
  SC_BLACK = 1,
  SC_BLUE = 10,
  SC_GREEN = 11,
  SC_RED = 13,
  SC_YELLOW = 14,
  SC_WHITE = 15,
  SC_BACKDROP = 16,  // what scenes clear to
  SC_GRASS = 18,
  SC_FOREST = 20,
  SC_MOUNTAIN = 24,
  SC_WATER = 27,
  SC_ROAD = 30,
  SC_STONE = 33,
  SC_SAND = 35,
  SC_WINDOW_TOP = 48,  // the first band of the window skin's gradient
  SC_SKY_TOP = 80,
  SC_SKIN = 112,
  SC_FRIEND_RING = 113,
  SC_ENEMY_RING = 114,
  SC_UNIT_BODY = 118,  // picture p's body colour: SampleUnitBody(p)
  SC_FACE_SKIN = 172,
  SC_FRAME = 189,     // window frames
  SC_TEXT = 190,      // text style 0
  SC_TEXT_OFF = 191,  // text style 1
  SC_BAND0 = 192,     // the six effect bands of eight colours, to 239
  SC_MARK = 240,      // the marks of the accessory sheet, to 255
};
constexpr int kUnitDim = 3;  // a map character's colour c shows as c + 3 once recoloured

// 0x00RRGGBB of each entry; every channel is an exact widening of a 5-bit
// level, so 16-bit modes show the same colours.
std::vector<uint32_t> SamplePalette();
uint32_t SampleColour(int index);
// The body colour of class picture p (0..14) on the map and in battle.
int SampleUnitBody(int picture);

// One cell of a picture and a pixel of it with a known colour.
struct SampleCell {
  const char* file = "";           // data path of its picture
  int surface = 0;                 // row of the surface table
  int x = 0, y = 0, w = 0, h = 0;  // the cell in its picture
  int probeX = 0, probeY = 0;      // the probe, relative to the cell
  int colour = 0;                  // palette number at the probe
};

// Fixed cells, by what the scenes draw them for.
enum SAMPLECELL : int {
  CELL_TITLE_PICTURE,    // surface 3, the whole picture
  CELL_TITLE_BAND,       // surface 4 (0, 0) 640 x 64
  CELL_TITLE_MENU,       // surface 4 (0, 64) 160 x 96, three labels
  CELL_WINDOW,           // surface 2, the skin's top-left corner
  CELL_HAND,             // surface 6 (0, 0) 32 x 32: title and hire-list cursor
  CELL_ARROW,            // (64, 0) 16 x 16: list cursor
  CELL_MARKER,           // (80, 0) 16 x 16: a remembered first choice
  CELL_LEADER,           // (64, 16) 16 x 16: the leader's mark
  CELL_MAP_CURSOR,       // (0, 32) 32 x 32
  CELL_SWAP_FRAME,       // (32, 32) 32 x 32
  CELL_BLINK0,           // (0, 64) 32 x 32: range and cell marks
  CELL_BLINK1,           // (32, 64)
  CELL_TARGET,           // (0, 96) 32 x 32: the battle's target cursor
  CELL_NO_WEAPON,        // (64, 96) 16 x 16
  CELL_NO_EQUIP,         // (80, 96) 16 x 16
  CELL_TIME_BAR,         // surface 16 (0, 0) 500 x 32
  CELL_TICK_A,           // (512, 0) 4 x 32: the current tick
  CELL_TICK_B,           // (516, 0)
  CELL_FRIEND_PLANNED,   // (528, 0)
  CELL_FRIEND_DONE,      // (536, 0)
  CELL_ENEMY_PLANNED,    // (544, 0)
  CELL_ENEMY_DONE,       // (552, 0)
  CELL_CLEAR_BANNER,     // surface 20 (0, 0) 320 x 128
  CELL_GAMEOVER_BANNER,  // surface 20 (0, 128) 320 x 128
  CELL_MISS,             // surface 19 (0, 0) 48 x 32
  CELL_BACK_GRASS,       // surface 21 from bmp\back\Back_Grass.bmp
  CELL_BACK_DEFAULT,     // surface 21 from bmp\back\デフォルト.bmp
  CELL_COUNT
};
const SampleCell& SampleCellOf(SAMPLECELL id);

// Cells by number.
SampleCell WalkerCell(int facing, int frame);      // surface 6, rows 128 and 160; facing 0 down 1 up 2 left 3 right
SampleCell MapChipCell(int chip);                  // surface 12
SampleCell UnitChipCell(int picture, bool enemy);  // surface 13 (add kUnitDim to the colour on surface 14)
SampleCell FaceCell(int picture);                  // surface 7, 48 x 48
SampleCell BattleCell(int picture, int cell);      // surface 7, cells 0..2 of the picture
SampleCell WorldChipCell(int cell);                // surface 9
SampleCell WorldEventCell(int row, bool cleared);  // surface 10
SampleCell EventCell(int graphic, int frame);      // surface 15
SampleCell LetterIcon(char letter);                // surface 5, 'a'..'z'
SampleCell DigitCell(int kind, int digit);         // surface 19, kinds 1..3
SampleCell EffectCell(int anime, int cell);        // surface 17, cells 0 and 1 of a strip

// Picture counts of the sheets.
constexpr int kSamplePictures = 15;      // class pictures 0..14 (MapChara, Character)
constexpr int kSampleMapChips = 16;      // MapChip.bmp, 2 rows of 8
constexpr int kSampleWorldRows = 5;      // WorldEvent.bmp graphic rows: village, tower, castle, cave, closed castle
constexpr int kSampleEventGraphics = 8;  // Event.bmp graphics 0..7
constexpr int kSampleEffects = 4;        // Effect.bmp strips

// Map-chip numbers of the sample lands.
enum SAMPLECHIP : int {
  CHIP_GRASS = 0,
  CHIP_FOREST = 1,
  CHIP_MOUNTAIN = 2,
  CHIP_WATER = 3,
  CHIP_ROAD = 4,
  CHIP_FLOOR = 5,
  CHIP_WALL = 6,
  CHIP_BRIDGE = 7,
  CHIP_SAND = 8,
};

struct SamplePicture {
  const char* path;  // data path, CP932
  TestBmp bmp;
};
// Every picture of the sample game, bmp\Palette.bmp first.
std::vector<SamplePicture> SamplePictures();
// Writes them below the game folder, creating the folders. False on failure.
bool WriteSamplePictures();
