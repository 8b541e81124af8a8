#include "data/data_object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "platform/core/file.h"
#include "shell/window_link.h"
#include "tests/support/record_bytes.h"
#include "tests/support/report_log.h"
#include "tests/support/temp_dir.h"

namespace {

// A record with every member kind: one member gated v > 81, one v >= 96.
class SampleRecord : public DataObject {
 public:
  int m_nA = 1;
  int m_nSince82 = 7;
  int m_nArr[9] = {};
  double m_dD = 0;
  double m_dSince96 = 1.5;
  double m_dPair[2] = {};
  std::string m_strName, m_strText, m_strFile;
  Vector<SampleRecord> m_Children;

  SampleRecord() { SampleRecord::RegisterMembers(DATA_VERSION); }
  void RegisterMembers(int v) override {
    ClearMembers();
    AddMember(&m_nA, 1);
    if (v > 81) AddMember(&m_nSince82, 1);
    AddMember(m_nArr, 9);
    AddMember8(&m_dD, 1);
    if (v >= 96) AddMember8(&m_dSince96, 1);
    AddMember8(m_dPair, 2);
    AddStrings(&m_strName, 3);
  }
  void Load(DataFile& f) override {
    DataObject::Load(f);
    ReadRecordList(f, m_Children, SampleRecord());
  }
  void Save(DataFile& f) override {
    DataObject::Save(f);
    WriteRecordList(f, m_Children);
  }
};

// The layout as the file holds it, written down apart from the class.
const std::vector<FieldSpec> kSampleLayout = {{4, 1, 0}, {4, 1, 82}, {4, 9, 0}, {8, 1, 0}, {8, 1, 96}, {8, 2, 0}};

std::vector<uint8_t> SaveToMemory(DataObject& r) {
  DataFilePtr f = OpenDataMemoryWrite();
  r.Save(*f);
  EXPECT_TRUE(CloseDataFile(f));
  return f->Bytes();
}

std::string AsString(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Loads `bytes` (a whole file) into r; returns whether the file was damaged.
bool LoadFromBytes(DataObject& r, const std::string& bytes) {
  DataFilePtr f = OpenDataMemoryRead(bytes.data(), bytes.size());
  if (!f) return true;
  r.Load(*f);
  return f->Damaged();
}

SampleRecord Filled() {
  SampleRecord r;
  r.m_nA = -5;
  r.m_nSince82 = 82;
  for (int i = 0; i < 9; ++i) r.m_nArr[i] = i * i;
  r.m_dD = 2.5;
  r.m_dSince96 = -0.125;
  r.m_dPair[0] = 1e10;
  r.m_dPair[1] = -3;
  r.m_strName = "";
  r.m_strText = "abc";
  r.m_strFile = "日本";
  return r;
}

TEST(DataObject, WritesTheDocumentedBytesAndReadsThemBack) {
  SampleRecord r = Filled();
  std::vector<uint8_t> bytes = SaveToMemory(r);

  RecordBytes want;
  want.I32(410).I32(6).I32(-5).I32(82);
  for (int i = 0; i < 9; ++i) want.I32(i * i);
  want.F64(2.5).F64(-0.125).F64(1e10).F64(-3);
  want.I32(3).I32(1).I32(4).Raw(std::string("abc\0", 4)).Text("日本");
  want.I32(0);  // no children
  EXPECT_EQ(AsString(bytes), want.bytes());

  SampleRecord back;
  EXPECT_FALSE(LoadFromBytes(back, AsString(bytes)));
  EXPECT_EQ(back.m_nA, -5);
  EXPECT_EQ(back.m_nSince82, 82);
  EXPECT_EQ(back.m_nArr[8], 64);
  EXPECT_EQ(back.m_dD, 2.5);
  EXPECT_EQ(back.m_dSince96, -0.125);
  EXPECT_EQ(back.m_dPair[0], 1e10);
  EXPECT_EQ(back.m_strText, "abc");
  EXPECT_EQ(back.m_strFile, "日本");
  EXPECT_EQ(SaveToMemory(back), bytes);
}

TEST(DataObject, OlderVersionsReadTheMembersTheyHoldAndSaveTheFullLayout) {
  struct Case {
    int version;
    bool has82, has96;
  };
  for (Case c : {Case{81, false, false}, Case{82, true, false}, Case{95, true, false}, Case{96, true, true},
                 Case{410, true, true}, Case{411, true, true}, Case{0, false, false}, Case{-1, false, false}}) {
    SCOPED_TRACE(c.version);
    std::string file =
        RecordBytes().I32(c.version).Members(kSampleLayout, c.version).Texts({"n", "t", "f"}).I32(0).bytes();
    SampleRecord r;
    EXPECT_FALSE(LoadFromBytes(r, file));
    EXPECT_EQ(r.m_nA, FieldInt(0, 0));
    EXPECT_EQ(r.m_nSince82, c.has82 ? FieldInt(1, 0) : 7);
    EXPECT_EQ(r.m_nArr[3], FieldInt(2, 3));
    EXPECT_EQ(r.m_dD, FieldDouble(3, 0));
    EXPECT_EQ(r.m_dSince96, c.has96 ? FieldDouble(4, 0) : 1.5);
    EXPECT_EQ(r.m_dPair[1], FieldDouble(5, 1));
    EXPECT_EQ(r.m_strFile, "f");
    // After any read the record stands at the full layout again.
    EXPECT_EQ(r.Members().count(), 6);
    std::vector<uint8_t> saved = SaveToMemory(r);
    EXPECT_EQ(saved[4], 6);
  }
}

TEST(DataObject, TextsAreCutAtNulAndLengthAndCarriageReturnsRemoved) {
  SampleRecord r;
  r.m_strName = std::string("ab\0cd", 5);
  r.m_strText = std::string(5118, 'x') + "日本";  // the lead byte of 日 at 5118
  r.m_strFile = "a\r\nb";
  std::vector<uint8_t> bytes = SaveToMemory(r);
  EXPECT_EQ(r.m_strName, "ab");
  EXPECT_EQ(r.m_strText, std::string(5118, 'x'));
  SampleRecord back;
  LoadFromBytes(back, AsString(bytes));
  EXPECT_EQ(back.m_strText.size(), 5118u);
  back.CutCR();
  EXPECT_EQ(back.m_strFile, "a\nb");
}

TEST(DataObject, ResetAndCopyWorkOnEveryRegisteredMember) {
  SampleRecord a = Filled();
  SampleRecord b;
  b.Copy(a);
  EXPECT_EQ(b.m_nSince82, 82);
  EXPECT_EQ(b.m_dPair[0], 1e10);
  EXPECT_EQ(b.m_strFile, "日本");
  b.Reset();
  EXPECT_EQ(b.m_nA, 0);
  EXPECT_EQ(b.m_nArr[8], 0);
  EXPECT_EQ(b.m_dSince96, 0.0);
  EXPECT_EQ(b.m_strText, "");
}

TEST(DataObject, RegistrationSurvivesCopiesAndMovesInsideVector) {
  Vector<SampleRecord> list;
  for (int i = 0; i < 40; ++i) {  // growing moves the elements several times
    SampleRecord r;
    r.m_nA = i;
    r.m_strName = std::string(1 + i % 5, 'n');
    list.push_back(r);
  }
  Vector<SampleRecord> copy = list;
  list.clear();
  list.shrink_to_fit();
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> bytes = SaveToMemory(copy[i]);
    SampleRecord back;
    LoadFromBytes(back, AsString(bytes));
    EXPECT_EQ(back.m_nA, i);
    EXPECT_EQ(back.m_strName.size(), static_cast<size_t>(1 + i % 5));
  }
  SampleRecord moved = std::move(copy[3]);
  copy.clear();
  moved.Reset();
  EXPECT_EQ(moved.m_nA, 0);
}

// A file's memory budget pays for each record's registration, shared or not,
// as for lists of its own: a file of many tiny records is held to its size.
TEST(DataObject, EveryRecordCountsItsRegistrationAgainstTheMeter) {
  const SampleRecord proto;
  VectorMeter meter(SIZE_MAX);
  size_t ownLists = 0;
  {
    Vector<MemberDesc> members(6);
    Vector<ptrdiff_t> texts(3);
    ownLists = meter.Held();
  }
  {
    SampleRecord a = proto;
    EXPECT_EQ(meter.Held(), ownLists);
    SampleRecord b = a;
    SampleRecord c;
    EXPECT_EQ(meter.Held(), 3 * ownLists);
    c = std::move(b);  // c's own goes, b's moves
    EXPECT_EQ(meter.Held(), 2 * ownLists);
    c.Reset();
    EXPECT_EQ(meter.Held(), 2 * ownLists);
  }
  EXPECT_EQ(meter.Held(), 0u);
}

TEST(DataObject, ListsAreResizedToTheCountAndKeepTheirEntries) {
  SampleRecord parent;
  for (int i = 0; i < 5; ++i) {
    SampleRecord c;
    c.m_nSince82 = 100 + i;
    parent.m_Children.push_back(c);
  }
  // Three children, each holding only the v81 members: entries 0..2 keep their
  // own value of the member the file lacks.
  RecordBytes file;
  file.I32(81).Members(kSampleLayout, 81).Texts({}).I32(3);
  for (int i = 0; i < 3; ++i) file.Members(kSampleLayout, 81).Texts({}).I32(0);
  EXPECT_FALSE(LoadFromBytes(parent, file.bytes()));
  ASSERT_EQ(parent.m_Children.count(), 3);
  EXPECT_EQ(parent.m_Children[2].m_nSince82, 102);
  EXPECT_EQ(parent.m_Children[2].m_nA, FieldInt(0, 0));

  std::string empty = RecordBytes().I32(410).Members(kSampleLayout, 410).Texts({}).I32(0).bytes();
  EXPECT_FALSE(LoadFromBytes(parent, empty));
  EXPECT_TRUE(parent.m_Children.empty());
}

// A list read on after a damaged entry holds its whole count, read as zeros;
// in a file taken whole or not at all it ends at that entry.
TEST(DataObject, ListsOfAFileTakenWholeStopAtTheFirstDamage) {
  RecordBytes file;
  file.I32(410).Members(kSampleLayout, 410).Texts({}).I32(3);
  file.Members(kSampleLayout, 410).I32(1).I32(0);  // a text of length 0: no writer makes it
  for (int i = 0; i < 2; ++i) file.Members(kSampleLayout, 410).Texts({}).I32(0);
  for (bool whole : {false, true}) {
    const std::string bytes = file.bytes();
    DataFilePtr f = OpenDataMemoryRead(bytes.data(), bytes.size());
    if (whole) f->StopListsAtDamage();
    SampleRecord r;
    r.Load(*f);
    EXPECT_TRUE(f->Damaged());
    EXPECT_EQ(r.m_Children.count(), whole ? 1 : 3);
  }
}

// Every prefix and every broken count or length: the load ends, nothing is
// allocated beyond the file, and the file is reported damaged.
TEST(DataObject, TruncatedAndCorruptedFilesLoadSafely) {
  SampleRecord r = Filled();
  for (int i = 0; i < 3; ++i) r.m_Children.push_back(Filled());
  std::string good = AsString(SaveToMemory(r));
  for (size_t n = 0; n < good.size(); ++n) {
    SampleRecord x;
    std::string cut = good.substr(0, n);
    DataFilePtr f = OpenDataMemoryRead(cut.data(), cut.size());
    if (n < 4) {
      EXPECT_FALSE(f) << n;
      continue;
    }
    x.Load(*f);
    EXPECT_TRUE(f->Damaged()) << n;
    EXPECT_LE(x.m_Children.size(), 3u);
  }

  struct Corruption {
    size_t offset;
    int32_t value;
  };
  const size_t kTexts = 8 + 11 * 4 + 4 * 8;  // M of the top record
  const size_t kText2 = kTexts + 8;          // L of "abc"
  const size_t kList = kText2 + 8 + 4 + sizeof("日本");
  for (Corruption c :
       {Corruption{4, 0x7FFFFFFF}, Corruption{4, -1}, Corruption{kTexts, 0x7FFFFFFF}, Corruption{kText2, 0x7FFFFFFF},
        Corruption{kText2, 0}, Corruption{kText2, -5}, Corruption{kList, -1}, Corruption{kList, 0x7FFFFFFF}}) {
    std::string bad = good;
    for (int i = 0; i < 4; ++i)
      bad[c.offset + i] = static_cast<char>((static_cast<uint32_t>(c.value) >> (8 * i)) & 0xFF);
    SampleRecord x;
    ClearPendingClose();
    EXPECT_TRUE(LoadFromBytes(x, bad)) << c.offset << " " << c.value;
    EXPECT_LE(x.m_Children.size(), 3u);
  }
  ClearPendingClose();
}

TEST(DataObject, ImpossibleListCountsReadAsEmpty) {
  for (int32_t count : {-1, 0x7FFFFFFF, 2}) {
    SampleRecord r;
    r.m_Children.resize(2);
    std::string file =
        RecordBytes().I32(410).Members(kSampleLayout, 410).Texts({}).I32(count).I32s({6, 0, 0, 0}).bytes();
    EXPECT_TRUE(LoadFromBytes(r, file)) << count;
    EXPECT_EQ(r.m_Children.count(), count == 2 ? 2 : 0);
  }
}

TEST(DataObject, SurplusMembersAndTextsAreReportedAndReadOverTheFirst) {
  TempGameDir dir;
  OpenTestReportLog();
  ClearPendingClose();
  // Seven members where six are registered: the seventh lands on m_nA.
  RecordBytes file;
  file.I32(410).I32(7).I32(1).I32(2);
  for (int i = 0; i < 9; ++i) file.I32(3);
  file.F64(4).F64(5).F64(6).F64(7).I32(99);
  file.I32(4).Text("a").Text("b").Text("c").Text("d").I32(0);
  SampleRecord r;
  EXPECT_FALSE(LoadFromBytes(r, file.bytes()));
  EXPECT_EQ(r.m_nA, 99);
  EXPECT_EQ(r.m_strName, "d");
  EXPECT_EQ(r.m_strFile, "c");
  std::vector<std::string> lines = ReportLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "err Vector外参照 [6] ( 6 , 16 )");
  EXPECT_EQ(lines[1], "err Vector外参照 [3] ( 3 , 16 )");
  EXPECT_TRUE(CloseIsPending());
  ClearPendingClose();
}

// A record that registers nothing cannot place members a broken file gives it.
class EmptyRecord : public DataObject {};

TEST(DataObject, MembersForARecordWithoutAnyStopTheRead) {
  TempGameDir dir;
  OpenTestReportLog();
  ClearPendingClose();
  EmptyRecord r;
  std::string file = RecordBytes().I32(410).I32(0x7FFFFFFF).I32(1).I32(2).bytes();
  EXPECT_TRUE(LoadFromBytes(r, file));
  EXPECT_EQ(ReportLogLines().size(), 1u);
  ClearPendingClose();
}

TEST(DataObject, FilesAreFoundByDataPathAndReplacedWhole) {
  TempGameDir dir;
  dir.MakeDir("Data/DataBase");
  SampleRecord r = Filled();
  ASSERT_EQ(r.SaveFile("data\\database\\Sample.dat"), 1);
  EXPECT_EQ(ReadDataFileBytes("Data/DataBase/Sample.dat"), AsString(SaveToMemory(r)));

  SampleRecord back;
  bool damaged = true;
  EXPECT_EQ(back.LoadFile("DATA\\database\\sample.DAT", 1, &damaged), 1);
  EXPECT_FALSE(damaged);
  EXPECT_EQ(back.m_nArr[4], 16);

  // A failure at any step of the replace reports 0 and keeps the old file.
  std::string before = ReadDataFileBytes("Data/DataBase/Sample.dat");
  for (AtomicWriteStep step :
       {AtomicWriteStep::Open, AtomicWriteStep::Write, AtomicWriteStep::Sync, AtomicWriteStep::Rename}) {
    SetAtomicWriteFault(step);
    r.m_nA = 12345;
    EXPECT_EQ(r.SaveFile("data\\database\\Sample.dat"), 0);
    SetAtomicWriteFault(AtomicWriteStep::None);
    EXPECT_EQ(ReadDataFileBytes("Data/DataBase/Sample.dat"), before);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Data/DataBase"), {}), 1);
  EXPECT_EQ(r.SaveFile("nofolder\\Sample.dat"), 0);

  // Missing files, overlong paths and files shorter than the version word do
  // not open; an empty path opens "err".
  EXPECT_EQ(back.LoadFile("data\\database\\Missing.dat", 1), 0);
  EXPECT_EQ(back.LoadFile((std::string("data\\") + std::string(255, 'a')).c_str(), 1), 0);
  WriteDataFileBytes("short.dat", std::string("\x9a\x01\x00", 3));
  EXPECT_EQ(back.LoadFile("short.dat", 1), 0);
  WriteDataFileBytes("err", AsString(SaveToMemory(r)));
  EXPECT_EQ(back.LoadFile("", 1), 1);
  EXPECT_EQ(back.m_nA, 12345);
}

TEST(DataObject, NumberedFilesLoadTheHighestNumber) {
  TempGameDir dir;
  dir.MakeDir("data/stg");
  SampleRecord r;
  for (int n : {0, 12}) {
    r.m_nA = n;
    WriteDataFileBytes(n ? "data/stg/X.stg_012" : "data/stg/x.STG_000", AsString(SaveToMemory(r)));
  }
  WriteDataFileBytes("data/stg/X.stg_9999", AsString(SaveToMemory(r)));
  WriteDataFileBytes("data/stg/Y.stg_500", AsString(SaveToMemory(r)));
  SampleRecord back;
  EXPECT_EQ(back.LoadNumberedFile("data\\stg\\X.txt", g_szDataFileExt[0], 1), 1);
  EXPECT_EQ(back.m_nA, 12);
  EXPECT_EQ(back.LoadNumberedFile("data\\stg\\Z.stg", "stg", 1), 0);
  EXPECT_EQ(back.LoadNumberedFile("data\\none\\X.stg", "stg", 1), 0);
}

}  // namespace
