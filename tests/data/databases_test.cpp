// The databases of a fixture game, broken: every prefix of each file, and every
// word of it turned into a huge or negative count. Reading ends, allocates no
// more than the file can fill, and reports a cut file damaged.
#include <gtest/gtest.h>

#include "data/chara_data.h"
#include "data/system_data.h"
#include "shell/window_link.h"
#include "tests/support/record_bytes.h"
#include "tests/support/records_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Each database read from bytes the way its loader reads the file.
struct Reader {
  DATAPATH path;
  void (*read)(DataFile& f);
  size_t (*size)();
};

const Reader kReaders[] = {
    {DATAPATH_SYSTEM, [](DataFile& f) { g_SystemData.Load(f); },
     [] { return g_SystemData.m_IniKey.size() + g_SystemData.m_CampCmd.size() + g_SystemData.m_Element.size(); }},
    {DATAPATH_LAND, [](DataFile& f) { ReadRecordList(f, g_LandTable, LandData()); }, [] { return g_LandTable.size(); }},
    {DATAPATH_SKILL, [](DataFile& f) { ReadSkillList(g_SkillTable, f); }, [] { return g_SkillTable.size(); }},
    {DATAPATH_ITEM, [](DataFile& f) { ReadRecordList(f, g_ItemTable, ItemData()); }, [] { return g_ItemTable.size(); }},
    {DATAPATH_CLASS, [](DataFile& f) { ReadClassList(g_ClassTable, f); }, [] { return g_ClassTable.size(); }},
    {DATAPATH_FRIEND, [](DataFile& f) { ReadRecordList(f, g_FriendTable, FriendData(), CharaData::kMinBodyBytes); },
     [] { return g_FriendTable.size(); }},
};

// Reads the bytes; true when the file was found damaged.
bool ReadBytes(const Reader& r, const std::string& bytes) {
  DataFilePtr f = OpenDataMemoryRead(bytes.data(), bytes.size());
  r.read(*f);
  return f->Damaged();
}

TEST(Databases, BrokenFilesNeverOverreach) {
  TempGameDir dir;
  RecordsFixture db;
  ASSERT_TRUE(SaveFixtureDatabases());
  ClearPendingClose();
  for (const Reader& r : kReaders) {
    SCOPED_TRACE(DataPathTable[r.path]);
    const std::string good = ReadDataFileBytes(DataPathTable[r.path]);
    ASSERT_FALSE(ReadBytes(r, good));
    const size_t whole = r.size();
    for (size_t n = 4; n < good.size(); ++n) {
      EXPECT_TRUE(ReadBytes(r, good.substr(0, n))) << n;
      EXPECT_LE(r.size(), whole) << n;
    }
    for (size_t at = 4; at + 4 <= good.size(); at += 4) {
      for (int32_t bad : {-1, 0x7FFFFFFF}) {
        std::string broken = good;
        broken.replace(at, 4, RecordBytes().I32(bad).bytes());
        ReadBytes(r, broken);
        EXPECT_LE(r.size(), good.size() / 4) << at;
      }
    }
    ASSERT_FALSE(ReadBytes(r, good));
  }
  ClearPendingClose();
}

}  // namespace
