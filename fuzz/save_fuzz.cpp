// Save files are the player's and travel between players: any bytes must load
// or be refused without a crash or an allocation beyond the file, and a save
// that loads must write as a fixed point of load and save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/save_slot.h"
#include "data/skill_class_data.h"
#include "data/system_data.h"

namespace {
// A few records in each table the validations read.
bool FillTables() {
  g_ItemTable.assign(3, ItemData());
  g_ItemTable[1].m_nKind = ITEMKIND_WEAPON;
  g_ItemTable[2].m_nKind = ITEMKIND_EQUIP;
  g_SkillTable.assign(3, SkillData());
  g_ClassTable.assign(3, ClassData());
  for (int i = 0; i < 3; ++i) g_ItemTable[i].m_nIndex = g_SkillTable[i].m_nIndex = g_ClassTable[i].m_nIndex = i;
  return true;
}

std::string Saved(GameProgress& progress, Vector<FriendData>& party) {
  DataFilePtr f = OpenDataMemoryWrite();
  progress.Save(*f);
  WriteRecordList(*f, party);
  CloseDataFile(f);
  return std::string(f->Bytes().begin(), f->Bytes().end());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool filled = FillTables();
  (void)filled;
  DataFilePtr f = OpenDataMemoryRead(data, size);
  if (!f) return 0;
  static const FriendData freeSlot = FreePartySlot();
  GameProgress progress;
  Vector<FriendData> party(64, freeSlot);
  if (!ReadSaveFile(*f, progress, party)) return 0;
  if (party.count() != 64) std::abort();
  std::string once = Saved(progress, party);
  DataFilePtr again = OpenDataMemoryRead(once.data(), once.size());
  GameProgress progress2;
  Vector<FriendData> party2(64, freeSlot);
  if (!ReadSaveFile(*again, progress2, party2) || Saved(progress2, party2) != once) std::abort();
  return 0;
}
