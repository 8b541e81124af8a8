// The table files of a game (Land, Item, Skill, Class, Friend.dat) come from
// the game folder. The first byte picks the table; the rest is the file. Any
// bytes must load without harm, and a table that loads undamaged must save and
// load again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/chara_data.h"
#include "data/system_data.h"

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

template <class T>
std::vector<uint8_t> Saved(Vector<T>& table) {
  DataFilePtr f = OpenDataMemoryWrite();
  WriteRecordList(*f, table);
  CloseDataFile(f);
  return f->Bytes();
}

template <class T>
void Check(const uint8_t* data, size_t size, size_t minBytes) {
  DataFilePtr in = OpenDataMemoryRead(data, size);
  if (!in) return;
  Vector<T> table;
  ReadRecordList(*in, table, T(), minBytes);
  if (in->Damaged()) return;
  std::vector<uint8_t> first = Saved(table);
  Vector<T> again;
  DataFilePtr back = OpenDataMemoryRead(first.data(), first.size());
  ReadRecordList(*back, again, T(), minBytes);
  if (back->Damaged() || Saved(again) != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool built = BuildDatabase();
  (void)built;
  if (size < 1) return 0;
  switch (data[0] % 5) {
    case 0: Check<LandData>(data + 1, size - 1, 8); break;
    case 1: Check<ItemData>(data + 1, size - 1, 8); break;
    case 2: Check<SkillData>(data + 1, size - 1, 8); break;
    case 3: Check<ClassData>(data + 1, size - 1, 16); break;
    default: Check<FriendData>(data + 1, size - 1, CharaData::kMinBodyBytes); break;
  }
  return 0;
}
