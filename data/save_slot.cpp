/*
 * Keeps save files and their in-memory summaries in step with the running game. Saving writes the
 * progress and then the party, and reading follows the same order, so a scan for summaries can
 * stop after the progress. OpenSave and ReadSaveFile both refuse later versions and make lists
 * stop at damage, and callers then test Damaged to decide whether the result counts.
 */
#include "data/save_slot.h"

Vector<SaveSlotInfo> g_SaveSlots(static_cast<size_t>(SAVE_SLOT_COUNT));

void SaveSlotInfo::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_bExist, 1);
  AddMember(&m_nMoney, 1);
  AddMember(&m_nScoutPoint, 1);
}

void SaveSlotInfo::SetFromProgress(const GameProgress& progress) {
  m_bExist = 1;
  m_nMoney = progress.m_nMoney;
  m_nScoutPoint = progress.m_nScoutPoint;
}

void MakeSaveFileName(std::string& out, int slot) {
  std::string number;
  IntToText(number, slot + 1, 2, 1, 0);
  out = std::string(g_strSaveDataPath) + number + ".dat";
}

namespace {
bool IsSlot(int slot) { return slot >= 0 && slot < SAVE_SLOT_COUNT; }

// Opens a slot's file for reading; none when it is missing or of a version this
// runtime does not know yet.
DataFilePtr OpenSave(int slot) {
  std::string name;
  MakeSaveFileName(name, slot);
  DataFilePtr f = OpenDataFileRead(name.c_str());
  if (f && f->Version() > DATA_VERSION) f.reset();
  if (f) f->StopListsAtDamage();
  return f;
}
}  // namespace

void ScanSaveSlots(Vector<SaveSlotInfo>& list) {
  GameProgress scratch;
  for (int i = 0; i < list.count(); ++i) {
    SaveSlotInfo& info = list[i];
    // Cleared first, so a slot whose file cannot be used stays marked as not existing instead of
    // showing its last summary.
    info.DataObject::Reset();
    // A list longer than the slot count gets no file for its surplus entries.
    DataFilePtr f = IsSlot(i) ? OpenSave(i) : nullptr;
    if (!f) continue;
    scratch.Load(*f);
    if (!f->Damaged()) info.SetFromProgress(scratch);
  }
}

int SaveGame(int slot) {
  if (!IsSlot(slot)) return 0;
  std::string name;
  MakeSaveFileName(name, slot);
  DataFilePtr f = OpenDataFileWrite(name.c_str());
  if (!f) return 0;
  g_GameProgress.Save(*f);
  WriteRecordList(*f, g_Party);
  if (!CloseDataFile(f)) return 0;
  g_SaveSlots.at(slot).SetFromProgress(g_GameProgress);
  return 1;
}

void LoadParty(Vector<FriendData>& party, DataFile& file) {
  ReadRecordList(file, party, UnitListPrototype(FreePartySlot()), CharaData::kMinBodyBytes);
}

bool ReadSaveFile(DataFile& file, GameProgress& progress, Vector<FriendData>& party) {
  if (file.Version() > DATA_VERSION) return false;
  file.StopListsAtDamage();
  progress.Load(file);
  if (file.Damaged()) return false;
  LoadParty(party, file);
  if (file.Damaged()) return false;
  // The free slots added count against the file's budget too.
  party.resize(static_cast<size_t>(PARTY_SLOT_COUNT), FreePartySlot());
  return !file.Damaged();
}

int LoadGame(int slot) {
  if (!IsSlot(slot)) return 0;
  DataFilePtr f = OpenSave(slot);
  if (!f) return 0;
  // The copies start from the running game, not from blanks, because members absent from an older
  // file must keep their current values.
  GameProgress progress = g_GameProgress;
  Vector<FriendData> party = g_Party;
  if (!ReadSaveFile(*f, progress, party)) return 0;
  // Both moves come after the last failure return, so progress and party change together or not at
  // all.
  g_GameProgress = std::move(progress);
  g_Party = std::move(party);
  return 1;
}
