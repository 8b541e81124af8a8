#pragma once
// The value operations and comparisons that event commands, page conditions,
// the world map and the battle behaviour share, with the enumerations they
// take. Pure functions: any thread may call them.
#include <cstdint>
#include <string>

// The operations of the variable commands. Any int32 is a valid value (files
// store them); values outside 0..5 do nothing but the clamp.
enum VALUEOP : int32_t {
  VALUEOP_SET = 0,
  VALUEOP_ADD = 1,
  VALUEOP_SUB = 2,
  VALUEOP_MUL = 3,
  VALUEOP_DIV = 4,
  VALUEOP_PERCENT = 5,
};

// Six comparisons (left against right); any other value never holds.
enum COMPARE : int32_t {
  COMPARE_EQUAL = 0,
  COMPARE_NOTEQUAL = 1,
  COMPARE_ATLEAST = 2,
  COMPARE_ATMOST = 3,
  COMPARE_GREATER = 4,
  COMPARE_LESS = 5,
};

// The four music slots of the game progress and of the system database, in
// the order their files store them. Not the order of the music player's tracks.
enum BGMKIND : int32_t {
  BGMKIND_STAGE = 0,
  BGMKIND_BATTLE = 1,
  BGMKIND_WORLDMAP = 2,
  BGMKIND_TITLE = 3,
};
constexpr int BGMKIND_COUNT = 4;

// Name tables, each ending with one empty name; nothing reads them.
extern const char* const g_szValueOpName[7];
extern const char* const g_szCompareName[7];
extern const char* const g_szBgmKindName[5];
extern const char* const g_szBgmKindName3[4];

// Changes `value` by `op` with `operand`, then clamps it to min..max (a result
// below min becomes min, otherwise one above max becomes max; the clamp runs for
// every op). Sums and products wrap as 32-bit two's complement; a divide by 0
// leaves the value; a divide truncates toward zero and INT_MIN / -1 wraps to
// INT_MIN; percent rounds value * operand / 100 half away from zero.
void ApplyValueOp(int& value, int operand, VALUEOP op, int min, int max);

// left `kind` right; false for a kind outside 0..5.
bool CompareValue(int left, int right, COMPARE kind);
bool CompareRealValue(double left, int right, COMPARE kind);

// `value` as decimal text at least `width` characters wide (0 = as many as it
// needs), padded with zeros, which become blanks unless keepZeros (the last
// digit never does); a minus sign, or with `plus` a plus sign for values >= 0,
// goes in front of the whole text.
void IntToText(std::string& out, int value, int width, int keepZeros, int plus);

// Four int32, zero when built.
struct IntRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};
