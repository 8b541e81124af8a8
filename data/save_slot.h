#pragma once
// The 99 save slots: user_data\SaveData01.dat to SaveData99.dat, each the game
// progress and the 64 party slots, and their summaries in g_SaveSlots.
//
// A save is written beside its slot file and renamed over it only once every
// byte is on disk, so a failed or interrupted save leaves the previous one
// whole. A load reads into scratch copies and changes the running game only
// when the whole file was read without damage.
//
// Game thread only.
#include <string>

#include "data/data_object.h"
#include "data/game_progress.h"

// The draw members declared here are defined in game/ui/: records draw nothing
// themselves, and data/ stays below the drawing layer.
struct SD;

constexpr int SAVE_SLOT_COUNT = 99;

// The summary of one slot, never written to a file.
class SaveSlotInfo final : public DataObject {
 public:
  int m_bExist = 0;
  int m_nMoney = 0;
  int m_nScoutPoint = 0;

  SaveSlotInfo() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
  // Exists, with the progress's money and scout points.
  void SetFromProgress(const GameProgress& progress);
  // "%dS %dP" (money, scout points) in text style 0; nothing for an empty slot.
  void Draw(SD* dst, int x, int y) const;
};

extern Vector<SaveSlotInfo> g_SaveSlots;

// "user_data\SaveDataNN.dat" with NN the slot number + 1 in two digits.
void MakeSaveFileName(std::string& out, int slot);
// Fills every summary of `list` from its slot's file: a missing, unreadable or
// damaged file, or one of a later version than 410, makes the slot not exist.
// Only the progress part of each file is read; every file is closed again.
void ScanSaveSlots(Vector<SaveSlotInfo>& list);
// The list of the title's load menu and the camp's save menu: a 320-pixel
// window of `rows` rows under the heading, each with its slot number and the
// summary of slot top + i, stopping after the last slot.
void DrawSaveSlotList(SD* dst, int x, int y, const Vector<SaveSlotInfo>& list, int top, int rows);
// Writes g_GameProgress and g_Party into the slot's file. 1 when the file was
// written whole and replaced; then the slot's summary follows the progress.
// 0 (the old file and the summary untouched) for a slot outside 0..98 or any
// failure to create, write, sync or rename.
int SaveGame(int slot);
// Reads the slot's file into g_GameProgress and g_Party. 0, with both
// unchanged, when the file is missing, damaged or of a later version than 410.
// Whatever an older file lacks keeps the value it had before the load; the
// party always ends with exactly 64 slots.
int LoadGame(int slot);
// The party part of a save: an int32 count, `party` resized to it (new slots
// free), each slot loaded in place.
void LoadParty(Vector<FriendData>& party, DataFile& file);
// Reads a whole save (its version word already read) into `progress` and
// `party` in place, the party then made exactly 64 slots. False when the file
// is damaged or of a later version than 410; the two are then half read.
bool ReadSaveFile(DataFile& file, GameProgress& progress, Vector<FriendData>& party);
