#pragma once
// The 64 party slots of g_Party as one 8 x 8 grid of unit chips, picked with a
// cursor level, and the window of the party's money. Shared by the camp, the
// world map and the stage's placement.
#include "game/cursor_stack.h"

struct SD;
class FriendData;

constexpr int PARTY_GRID_COLS = 8;
constexpr int PARTY_GRID_CELL = 32;

// A 256 x 256 window at (x, y) with the chip of every slot that has a class.
// `flag` picks the recoloured chip: 1 for placed units (the stage's
// placement), 0 for acted ones (the camp).
void DrawPartyGrid(SD* dst, int x, int y, int flag);
// "おかね %dS", with "  スカウト %dP" when the game has scouting, in a box of
// 16 pixels per character by 16.
void DrawMoneyWindow(SD* dst, int x, int y);
// col + 8 x row.
int PartyGridIndex(const CursorRec& level);
// The unit of the slot under the level; null for a free slot or one outside
// the party.
FriendData* GetPartyGridUnit(const CursorRec& level);
// The first slot with a class and the leader flag; -1 for none. (The stage's
// own leader is the last such slot: the two differ only with two leaders.)
int FindLeader();
