// Save files are the player's and travel between players: any bytes must load
// or be refused without a crash or an allocation beyond the file, and a save
// that loads must write as a fixed point of load and save.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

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

// The save written to memory; its bytes are compared in place, as a whole
// block: a copy element by element would go through the sanitizers' hooks one
// byte at a time.
DataFilePtr Saved(GameProgress& progress, Vector<FriendData>& party) {
  DataFilePtr f = OpenDataMemoryWrite();
  progress.Save(*f);
  WriteRecordList(*f, party);
  CloseDataFile(f);
  return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool filled = FillTables();
  (void)filled;
  DataFilePtr f = OpenDataMemoryRead(data, size);
  if (!f) return 0;
  GameProgress progress;
  Vector<FriendData> party;
  if (!ReadSaveFile(*f, progress, party)) return 0;
  if (party.count() != 64) std::abort();
  const DataFilePtr once = Saved(progress, party);
  const std::vector<uint8_t>& bytes = once->Bytes();
  // A save the runtime wrote is its own fixed point: no second round needed.
  if (bytes.size() == size && std::equal(bytes.begin(), bytes.end(), data)) return 0;
  DataFilePtr again = OpenDataMemoryRead(bytes.data(), bytes.size());
  GameProgress progress2;
  Vector<FriendData> party2;
  if (!ReadSaveFile(*again, progress2, party2) || Saved(progress2, party2)->Bytes() != bytes) std::abort();
  return 0;
}
