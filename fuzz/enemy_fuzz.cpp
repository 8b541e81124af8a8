// Enemy.dat comes from the game folder and is read at every stage start: any
// bytes must load or be refused without harm, and a list that loads undamaged
// must save and load again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/enemy_data.h"
#include "data/skill_class_data.h"
#include "data/system_data.h"
#include "fuzz/fuzz_round_trip.h"

namespace {

// Small tables for the validations to check against.
bool BuildDatabase() {
  g_SystemData.m_SkillCategory.resize(2);
  g_ItemTable.assign(3, ItemData());
  g_ItemTable[1].m_nKind = ITEMKIND_WEAPON;
  g_ItemTable[2].m_nKind = ITEMKIND_EQUIP;
  g_SkillTable.assign(3, SkillData());
  g_ClassTable.assign(2, ClassData());
  return true;
}

std::vector<uint8_t> Saved(Vector<EnemyData>& list) {
  DataFilePtr f = OpenDataMemoryWrite();
  WriteRecordList(*f, list);
  CloseDataFile(f);
  return f->Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool built = BuildDatabase();
  (void)built;
  StageBoundsScope scope(FuzzCatalogue());
  DataFilePtr in = OpenDataMemoryRead(data, size);
  if (!in) return 0;
  Vector<EnemyData> list;
  ReadEnemyList(list, *in);
  if (in->Damaged()) return 0;
  std::vector<uint8_t> first = Saved(list);
  DataFilePtr back = OpenDataMemoryRead(first.data(), first.size());
  Vector<EnemyData> again;
  ReadEnemyList(again, *back);
  if (back->Damaged() || Saved(again) != first) std::abort();
  return 0;
}
