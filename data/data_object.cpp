/*
 * Turns the game's data and save files into records in memory and back. An open DataFile is a byte
 * cursor when reading and an append buffer when writing; DataObject walks a list of member offsets
 * over it, so one Load and one Save serve every record class. Those lists are shared, immutable
 * layouts, built by RegisterMembers once per class and version and kept for the life of the
 * process. Opening comes first, then Load or Save, then CloseDataFile, which alone commits a
 * written file. Read errors are not returned step by step: they collect as damage in the DataFile,
 * which the caller asks for at the end.
 */
#include "data/data_object.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "data/stage_file.h"
#include "platform/core/file.h"
#include "platform/core/path.h"
#include "shell/helpers.h"
#include "shell/vector.h"

int g_nDataVersion = DATA_VERSION;
// Set in OpenDataMemoryRead, through which OpenDataFileRead also passes, so a read from memory
// changes it too.
int g_nFileVersion = 0;

// Indexed by DATAPATH, so the rows must stay in that enum's order. A row left out would shift
// those after it and leave a null pointer at the end, because DATAPATH_COUNT fixes the length.
const char* const DataPathTable[DATAPATH_COUNT] = {
    "data\\EditConfig.dat",       "data\\GValInfo.dat",           "data\\plt\\Default.plt",
    "data\\wplt\\Default.wplt",   "data\\database\\WorldMap.dat", "data\\database\\StartEvent.dat",
    "data\\database\\Class.dat",  "data\\database\\Friend.dat",   "data\\database\\Enemy.dat",
    "data\\database\\Skill.dat",  "data\\database\\Item.dat",     "data\\database\\Land.dat",
    "data\\database\\System.dat", "user_data\\Boot.dat",          "user_data\\Window.dat",
};
const char* const g_szDataFileExt[3] = {"stg", "plt", "wplt"};
const char* const g_strSaveDataPath = "user_data\\SaveData";

namespace {

// Paths are at most 259 bytes; a longer one is refused rather than shortened,
// which could name another file.
constexpr size_t kMaxPath = 259;
// A text passes a 5120-byte buffer on its way out.
constexpr size_t kMaxText = 5119;
// The largest data file read; games hold files of a few megabytes at most.
constexpr uint64_t kMaxFileBytes = 256u << 20;
// Written files are handed to the file layer in pieces of this size.
constexpr size_t kWriteChunk = 64 << 10;
// A file's memory budget: the allowance holds every real game's files whole
// (their largest, a save or Friend.dat, take a few megabytes loaded); the
// multiple lets records that are larger in memory than in the file (their
// registration, their texts' and lists' headers) load at any size.
constexpr size_t kBudgetAllowance = 32u << 20;
// A 1 MiB file gets 32 MiB + 8 x 1 MiB = 40 MiB.
constexpr size_t kBudgetPerFileByte = 8;

// Reverses each element in place. The operation is its own inverse, so readers and writers share
// it.
void SwapElements(void* p, int elemSize, int count) {
  if constexpr (std::endian::native == std::endian::little) {
    (void)p, (void)elemSize, (void)count;
  } else {
    auto* b = static_cast<uint8_t*>(p);
    for (int i = 0; i < count; ++i, b += elemSize) std::reverse(b, b + elemSize);
  }
}

// The bytes a member takes in a file and in its record; 0 for an entry without
// elements.
size_t MemberBytes(const MemberDesc& m) {
  // Both factors are positive past this test, and they are widened before the product so that it
  // is not computed in int.
  if (m.nSize <= 0 || m.nCount <= 0) return 0;
  return static_cast<size_t>(m.nSize) * static_cast<size_t>(m.nCount);
}

}  // namespace

// ---------------------------------------------------------------- DataFile

DataFile::~DataFile() = default;

void DataFile::MarkDamaged() {
  damaged_ = true;
  // Moving to the end makes every later read of at least one byte fail its length check, including
  // the one in ReadMembers that looks only at pos_.
  pos_ = bytes_.size();
}

// Two sources: overBudget_ records a refusal or an excess already noticed, while the meter shows
// an excess no read has noticed yet. Files being written have no meter and are not limited.
bool DataFile::OverBudget() const { return overBudget_ || (meter_ && meter_->Exceeded()); }

size_t DataFile::MemoryPeak() const { return meter_ ? meter_->Peak() : 0; }
size_t DataFile::MemoryBudget() const { return meter_ ? meter_->Limit() : 0; }

bool DataFile::Afford(size_t bytes) {
  // After one refusal even a small request is refused, so a loader cannot carry on with a list
  // that happens to fit.
  if (!meter_ || (!overBudget_ && meter_->Affords(bytes))) return true;
  overBudget_ = true;
  MarkDamaged();
  return false;
}

bool DataFile::CheckBudget() {
  // One exit for two cases: a damaged file gives false, an undamaged one within budget gives true.
  // Only an excess seen for the first time goes on to be recorded below.
  if (damaged_ || !OverBudget()) return !damaged_;
  overBudget_ = true;
  MarkDamaged();
  return false;
}

bool DataFile::ReadBytes(void* dst, size_t n) {
  // All or nothing: with 3 bytes left, a 4-byte read consumes none of them and yields four zeros.
  // pos_ never passes the size, so the subtraction cannot wrap, whereas pos_ + n could.
  if (!CheckBudget() || bytes_.size() - pos_ < n) {
    MarkDamaged();
    if (n) std::memset(dst, 0, n);
    return false;
  }
  if (n) std::memcpy(dst, bytes_.data() + pos_, n);
  pos_ += n;
  return true;
}

bool DataFile::ReadValues(void* dst, int elemSize, int count) {
  // Nothing to read counts as success, even on a damaged file; ask Damaged() for the file's state.
  if (elemSize <= 0 || count <= 0) return true;
  size_t n = static_cast<size_t>(elemSize) * static_cast<size_t>(count);
  if (!ReadBytes(dst, n)) return false;
  SwapElements(dst, elemSize, count);
  return true;
}

bool DataFile::ReadMembers(void* record, const MemberDesc* members, int count) {
  if (count <= 0) return !Damaged();
  // Plain bytes allocate nothing: one look at the budget holds for them all.
  if (!CheckBudget()) return false;
  auto* base = static_cast<char*>(record);
  for (int i = 0; i < count; ++i) {
    const MemberDesc& m = members[i];
    const size_t n = MemberBytes(m);
    if (n == 0) continue;
    // ReadValues is called here for its failure path: it zeroes this member, marks the damage and
    // returns false. The members after it keep the values they had.
    if (bytes_.size() - pos_ < n) return ReadValues(base + m.nOffset, m.nSize, m.nCount);
    std::memcpy(base + m.nOffset, bytes_.data() + pos_, n);
    pos_ += n;
    SwapElements(base + m.nOffset, m.nSize, m.nCount);
  }
  return true;
}

int DataFile::ReadInt() {
  // Needs no initial value: ReadValues fills it with file bytes or with zeros.
  int32_t v;
  ReadValues(&v, 4, 1);
  return v;
}

double DataFile::ReadDouble() {
  double v;
  ReadValues(&v, 8, 1);
  return v;
}

std::string DataFile::ReadText() {
  int len = ReadInt();
  if (damaged_) return std::string();
  if (len < 1) {
    MarkDamaged();
    return std::string();
  }
  // An empty text is stored as its length word alone, so there is no NUL to step over.
  if (len == 1) return std::string();
  if (static_cast<uint64_t>(len) > Remaining()) {
    MarkDamaged();
    return std::string();
  }
  const char* p = reinterpret_cast<const char*>(bytes_.data() + pos_);
  // The whole stored length is consumed even if a NUL comes earlier, which keeps the next read
  // aligned. With L = 4 and the bytes a, b, NUL, x the result is "ab" and the position moves by 4.
  // The length bound in strnlen also covers a text stored without its NUL.
  pos_ += static_cast<size_t>(len);
  return std::string(p, strnlen(p, static_cast<size_t>(len)));
}

int DataFile::ReadCount(size_t minBytesEach) {
  int n = ReadInt();
  if (damaged_) return 0;
  // Dividing the bytes left avoids the overflow a product could have. With 40 bytes left and 8 per
  // entry, 5 is accepted and 6 marks the file damaged. The lower bound of 1 keeps a zero
  // minBytesEach from dividing by zero.
  if (n < 0 || static_cast<uint64_t>(n) > Remaining() / std::max<size_t>(minBytesEach, 1)) {
    MarkDamaged();
    return 0;
  }
  return n;
}

void DataFile::WriteBytes(const void* src, size_t n) {
  if (!writing_ || n == 0) return;
  const auto* p = static_cast<const uint8_t*>(src);
  bytes_.insert(bytes_.end(), p, p + n);
  // The chunk size is a threshold, not a split: one 200 KiB block goes out in a single Write.
  // Memory files have no writer and simply keep growing.
  if (writer_ && bytes_.size() >= kWriteChunk) Flush();
}

void DataFile::WriteValues(const void* src, int elemSize, int count) {
  if (elemSize <= 0 || count <= 0) return;
  size_t n = static_cast<size_t>(elemSize) * static_cast<size_t>(count);
  if constexpr (std::endian::native == std::endian::little) {
    WriteBytes(src, n);
  } else {
    // The swap works in place and src belongs to the caller, so it is done on a copy.
    std::vector<uint8_t> tmp(static_cast<const uint8_t*>(src), static_cast<const uint8_t*>(src) + n);
    SwapElements(tmp.data(), elemSize, count);
    WriteBytes(tmp.data(), n);
  }
}

void DataFile::WriteMembers(const void* record, const MemberDesc* members, int count) {
  if (!writing_) return;
  const auto* base = static_cast<const char*>(record);
  size_t total = 0;
  // Summing first lets the buffer grow once for the whole record instead of once per member.
  for (int i = 0; i < count; ++i) total += MemberBytes(members[i]);
  size_t at = bytes_.size();
  bytes_.resize(at + total);
  for (int i = 0; i < count; ++i) {
    const MemberDesc& m = members[i];
    const size_t n = MemberBytes(m);
    if (n == 0) continue;
    std::memcpy(bytes_.data() + at, base + m.nOffset, n);
    SwapElements(bytes_.data() + at, m.nSize, m.nCount);
    at += n;
  }
  if (writer_ && bytes_.size() >= kWriteChunk) Flush();
}

void DataFile::WriteInt(int v) {
  int32_t x = v;
  WriteValues(&x, 4, 1);
}

void DataFile::WriteDouble(double v) { WriteValues(&v, 8, 1); }

void DataFile::WriteText(const std::string& text) {
  WriteInt(static_cast<int>(text.size()) + 1);
  if (text.empty()) return;
  WriteBytes(text.data(), text.size());
  WriteBytes("", 1);
}

// Hands over the pending bytes and forgets them whether or not the write succeeded. The failure
// stays in writeFailed_, so a later successful write, or a call with nothing pending, still
// returns false.
bool DataFile::Flush() {
  if (!writer_ || bytes_.empty()) return !writeFailed_;
  if (!writer_->Write(bytes_.data(), bytes_.size())) writeFailed_ = true;
  bytes_.clear();
  return !writeFailed_;
}

DataFilePtr OpenDataMemoryRead(const void* data, size_t size) {
  if (size < 4) return nullptr;
  DataFilePtr f(new DataFile());
  // Has to exist before any record is loaded, as it counts Vector storage from here on. The file's
  // own bytes lie in a std::vector, outside that count.
  f->meter_ = std::make_unique<VectorMeter>(kBudgetAllowance + kBudgetPerFileByte * size);
  f->bytes_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  // Leaves the position at 4, where the first record or list count begins.
  f->version_ = f->ReadInt();
  g_nFileVersion = f->version_;
  return f;
}

DataFilePtr OpenDataFileRead(const char* path) {
  std::string p = (path && *path) ? path : "err";
  if (p.size() > kMaxPath) return nullptr;
  std::string host;
  if (ResolveDataPath(p, host) != PathStatus::Ok) return nullptr;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(host, bytes, kMaxFileBytes)) return nullptr;
  return OpenDataMemoryRead(bytes.data(), bytes.size());
}

DataFilePtr OpenDataMemoryWrite() {
  DataFilePtr f(new DataFile());
  // Must precede WriteInt, because WriteBytes drops everything while writing_ is false.
  f->writing_ = true;
  f->version_ = DATA_VERSION;
  f->WriteInt(DATA_VERSION);
  return f;
}

DataFilePtr OpenDataFileWrite(const char* path) {
  std::string p = (path && *path) ? path : "err";
  if (p.size() > kMaxPath) return nullptr;
  std::string host;
  if (ResolveDataPathForWrite(p, host) != PathStatus::Ok) return nullptr;
  auto writer = std::make_unique<AtomicFileWriter>();
  if (!writer->Open(host)) return nullptr;
  DataFilePtr f = OpenDataMemoryWrite();
  // The version word is already waiting in bytes_ at this point and goes out at the front of the
  // first flush.
  f->writer_ = std::move(writer);
  return f;
}

bool CloseDataFile(DataFilePtr& file) {
  if (!file) return true;
  // Also true for a memory file that was closed once before: the first close keeps it for Bytes(),
  // a second one frees it.
  if (!file->writing_) {
    file.reset();
    return true;
  }
  if (!file->writer_) {
    file->writing_ = false;  // a memory file: keep its bytes for the caller
    return true;
  }
  // Flush also reports writes that failed earlier, and the && then skips Commit, so a file with a
  // gap does not replace the target.
  bool ok = file->Flush() && file->writer_->Commit();
  if (!ok) file->writer_->Abort();
  file.reset();
  return ok;
}

// ---------------------------------------------------------------- DataObject

// One registration, and the registrations one entry longer that were built
// from it: a record's registration is found by its path from the empty one.
struct DataObject::Layout {
  // A member (nSize 4 or 8) or a text (nSize 0) added to a registration.
  struct Step {
    // The entry that leads from this layout to next. Layouts thus form a tree in which classes
    // whose registrations begin alike share the first nodes.
    MemberDesc entry;
    const Layout* next;
  };
  Vector<MemberDesc> members;
  // Offsets of std::string objects from the start of the record.
  Vector<ptrdiff_t> strings;
  std::vector<Step> steps;  // guarded by LayoutLock()
  // What each record referring to it counts as its own: the lists' elements,
  // in as many blocks as the lists that hold any.
  size_t bytes = 0;
  size_t blocks = 0;
  // Run once the lists are final. Three members and no texts give 3 x sizeof(MemberDesc) bytes in
  // 1 block.
  void Measure() {
    bytes = members.size() * sizeof(MemberDesc) + strings.size() * sizeof(ptrdiff_t);
    blocks = (members.empty() ? 0 : 1) + (strings.empty() ? 0 : 1);
  }
};

namespace {
// One mutex for the steps of every layout and for BuiltLayouts. It is not recursive, so no code
// holding it may call AddEntry or FindBuiltLayout.
std::mutex& LayoutLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

const DataObject::Layout* DataObject::EmptyLayout() {
  // Kept to the end of the process: records in static storage refer to it.
  static const Layout* empty = new Layout();
  return empty;
}

DataObject::DataObject() : m_pLayout(EmptyLayout()) {}

// Gives back what this record counted on the meter. The layout itself is shared and is not
// deleted.
DataObject::~DataObject() { UseLayout(EmptyLayout()); }

DataObject::DataObject(const DataObject& other)
    : m_pLayout(EmptyLayout()), m_nLayoutVersion(other.m_nLayoutVersion), m_pLayoutClass(other.m_pLayoutClass) {
  // Starting from the empty layout makes this call count the shared layout for the new record as
  // well.
  UseLayout(other.m_pLayout);
}

DataObject& DataObject::operator=(const DataObject& other) {
  // Takes over the registration only; the members it describes are copied by the derived class's
  // own assignment. Offsets are relative to the record, so they hold here unchanged.
  UseLayout(other.m_pLayout);
  m_nLayoutVersion = other.m_nLayoutVersion;
  m_pLayoutClass = other.m_pLayoutClass;
  return *this;
}

DataObject::DataObject(DataObject&& other) noexcept
    : m_pLayout(other.m_pLayout), m_nLayoutVersion(other.m_nLayoutVersion), m_pLayoutClass(other.m_pLayoutClass) {
  // Set directly, not through UseLayout: the metered amount passes to this record along with the
  // pointer, and releasing it here would subtract it while it is still held.
  other.m_pLayout = EmptyLayout();
  other.m_pLayoutClass = nullptr;
}

DataObject& DataObject::operator=(DataObject&& other) noexcept {
  // Without this test a self-move would drop its own layout in the next line and end up with an
  // empty registration.
  if (&other == this) return *this;
  UseLayout(EmptyLayout());
  m_pLayout = other.m_pLayout;
  m_nLayoutVersion = other.m_nLayoutVersion;
  m_pLayoutClass = other.m_pLayoutClass;
  other.m_pLayout = EmptyLayout();
  other.m_pLayoutClass = nullptr;
  return *this;
}

void DataObject::UseLayout(const Layout* layout) {
  if (layout == m_pLayout) return;
  // The old layout is released before the new one is counted, so a change does not show both at
  // once in the peak.
  if (m_pLayout->blocks) VectorMeter::Freed(m_pLayout->bytes, m_pLayout->blocks);
  if (layout->blocks) VectorMeter::Allocated(layout->bytes, layout->blocks);
  m_pLayout = layout;
}

const Vector<MemberDesc>& DataObject::Members() const { return m_pLayout->members; }

int DataObject::TextCount() const { return m_pLayout->strings.count(); }

std::string& DataObject::TextAt(int i) {
  return *reinterpret_cast<std::string*>(reinterpret_cast<char*>(this) + m_pLayout->strings[i]);
}

void DataObject::RegisterMembers(int) { ClearMembers(); }

void DataObject::ClearMembers() {
  UseLayout(EmptyLayout());
  // Enough to force the next Register to work, since it tests the class before the version; the
  // stale version number can stay.
  m_pLayoutClass = nullptr;
}

namespace {
// The registration each class made for each version, as Register found it.
struct BuiltLayout {
  const std::type_info* cls;
  int version;
  // Untyped because Layout is private to DataObject and this struct stands outside it.
  const void* layout;
};
std::vector<BuiltLayout>& BuiltLayouts() {  // guarded by LayoutLock()
  static auto* built = new std::vector<BuiltLayout>();
  return *built;
}

const void* FindBuiltLayout(const std::type_info& cls, int version) {
  std::lock_guard<std::mutex> hold(LayoutLock());
  for (const BuiltLayout& b : BuiltLayouts())
    if (b.cls == &cls && b.version == version) return b.layout;
  // A second pass by value, since one type may have several type_info objects, for instance across
  // shared libraries. The pointer pass above settles the usual case cheaply.
  for (const BuiltLayout& b : BuiltLayouts())
    if (*b.cls == cls && b.version == version) return b.layout;
  return nullptr;
}
}  // namespace

void DataObject::Register(int version) {
  const std::type_info& cls = typeid(*this);
  // A record copied or constructed as a base class carries that class's registration; the class
  // comparison makes the derived record fetch its own.
  if (m_pLayoutClass && *m_pLayoutClass == cls && m_nLayoutVersion == version) return;
  if (const void* built = FindBuiltLayout(cls, version)) {
    UseLayout(static_cast<const Layout*>(built));
  } else {
    RegisterMembers(version);
    // Taken only after RegisterMembers has returned, because AddEntry locks the same mutex and
    // would deadlock. Two threads may therefore build one pair at the same time; AddEntry leads
    // both to the same layout, so the extra row holds an equal pointer.
    std::lock_guard<std::mutex> hold(LayoutLock());
    BuiltLayouts().push_back({&cls, version, m_pLayout});
  }
  m_nLayoutVersion = version;
  m_pLayoutClass = &cls;
}

// Walks one step down the layout tree and grows it where no step matches. The first record to
// register an int at offset 16 and a text at 48 creates two nodes; the next record doing the same
// finds both and allocates nothing.
void DataObject::AddEntry(const MemberDesc& entry) {
  const Layout* next = nullptr;
  {
    std::lock_guard<std::mutex> hold(LayoutLock());
    // Only steps changes after a layout is made, and only under the lock. The member and text
    // lists stay fixed, which is why Load and Save read them without locking.
    auto& steps = const_cast<Layout*>(m_pLayout)->steps;
    for (const Layout::Step& step : steps) {
      const MemberDesc& e = step.entry;
      if (e.nOffset == entry.nOffset && e.nSize == entry.nSize && e.nCount == entry.nCount) {
        next = step.next;
        break;
      }
    }
    if (!next) {
      // Made once for the process, whichever file is being read: not counted.
      VectorMeter unmetered(SIZE_MAX);
      auto* made = new Layout{m_pLayout->members, m_pLayout->strings, {}};
      if (entry.nSize) {
        made->members.push_back(entry);
      } else {
        made->strings.push_back(entry.nOffset);
      }
      made->Measure();
      steps.push_back({entry, made});
      next = made;
    }
  }
  // Runs after the uncounted scope has ended, so this record's share goes to the meter of the file
  // being read.
  UseLayout(next);
}

// first must point into this record, as only its distance from the start is kept. An array is one
// entry: ten ints add 1 to the member count in the file, not 10.
void DataObject::AddMember(int* first, int count) {
  AddEntry({reinterpret_cast<char*>(first) - reinterpret_cast<char*>(this), 4, count});
}

void DataObject::AddMember8(double* first, int count) {
  AddEntry({reinterpret_cast<char*>(first) - reinterpret_cast<char*>(this), 8, count});
}

void DataObject::AddStrings(std::string* first, int count) {
  // Unlike AddMember, each string becomes its own entry, because the file counts and stores the
  // texts one by one.
  for (int i = 0; i < count; ++i) AddEntry({reinterpret_cast<char*>(first + i) - reinterpret_cast<char*>(this), 0, 1});
}

const std::string& DataObject::Text(int i) const {
  return *reinterpret_cast<const std::string*>(reinterpret_cast<const char*>(this) + m_pLayout->strings.at(i));
}

void DataObject::Load(DataFile& file) {
  Register(file.Version());
  // Stays valid throughout the loops: nothing below changes the layout until the final Register,
  // and layouts are not freed.
  const Vector<MemberDesc>& members = m_pLayout->members;
  int n = file.ReadInt();
  if (n < 0) file.MarkDamaged();
  // With 10 members registered, a file holding 12 reads 10 in place and treats two as surplus; one
  // holding 8 leaves the last two members as they were. A negative n carries through, hence the
  // clamp in the loop below.
  const int own = std::min(n, members.count());
  if (own > 0) file.ReadMembers(this, members.data(), own);
  for (int i = std::max(own, 0); i < n && !file.Damaged(); ++i) {
    // A surplus member: the line and the close request of an out-of-range
    // access, then its bytes over the first member. A record without members
    // leaves no way to know the sizes: the rest of the file cannot be read.
    VectorOutOfRange(i, members.count());
    if (members.empty()) {
      file.MarkDamaged();
      break;
    }
    MemberDesc m = members[0];
    file.ReadValues(Storage(m), m.nSize, m.nCount);
  }
  // On a damaged file this gives 0, so the text loop does not run.
  int texts = file.ReadInt();
  if (texts < 0) file.MarkDamaged();
  for (int i = 0; i < texts && !file.Damaged(); ++i) {
    int slot = i;
    if (i >= m_pLayout->strings.count()) {
      VectorOutOfRange(i, m_pLayout->strings.count());
      if (m_pLayout->strings.empty()) {
        file.MarkDamaged();
        break;
      }
      slot = 0;
    }
    TextAt(slot) = file.ReadText();
  }
  // Comes last because the texts above still need the file's own layout. Overrides that read on
  // afterwards must take the version from the file, not from the registration.
  if (file.Version() != DATA_VERSION) Register(DATA_VERSION);
}

void DataObject::Save(DataFile& file) {
  Register(DATA_VERSION);
  const Vector<MemberDesc>& members = m_pLayout->members;
  file.WriteInt(members.count());
  file.WriteMembers(this, members.data(), members.count());
  file.WriteInt(m_pLayout->strings.count());
  for (int i = 0; i < m_pLayout->strings.count(); ++i) {
    std::string& s = TextAt(i);
    size_t nul = s.find('\0');
    // ReadText ends a text at its first NUL, so anything behind one would not come back on
    // loading.
    if (nul != std::string::npos) s.resize(nul);
    CutAtCharBoundary(s, kMaxText);
    file.WriteText(s);
  }
}

void DataObject::Reset() {
  Register(DATA_VERSION);
  // All-zero bytes read as 0 in an int and as 0.0 in a double, so both sizes are cleared alike.
  for (const MemberDesc& m : m_pLayout->members)
    std::memset(Storage(m), 0, MemberBytes(m));
  for (int i = 0; i < m_pLayout->strings.count(); ++i) TextAt(i).clear();
}

void DataObject::Copy(const DataObject& other) {
  if (&other == this) return;
  Register(DATA_VERSION);
  // The cast serves to bring the source to the same layout version; its member values are not
  // changed.
  DataObject& src = const_cast<DataObject&>(other);
  src.Register(DATA_VERSION);
  for (int i = 0; i < m_pLayout->members.count(); ++i) {
    if (src.m_pLayout->members.empty()) {
      VectorOutOfRange(i, 0);
      break;
    }
    const MemberDesc& mine = m_pLayout->members[i];
    const MemberDesc& theirs = src.m_pLayout->members.at(i);
    // Copies the smaller of the two sizes: ten ints onto six move 24 bytes, and six onto ten leave
    // the last four as they were.
    std::memcpy(Storage(mine), src.Storage(theirs), std::min(MemberBytes(mine), MemberBytes(theirs)));
  }
  for (int i = 0; i < m_pLayout->strings.count(); ++i) {
    if (src.m_pLayout->strings.empty()) {
      VectorOutOfRange(i, 0);
      break;
    }
    TextAt(i) = *reinterpret_cast<std::string*>(reinterpret_cast<char*>(&src) + src.m_pLayout->strings.at(i));
  }
}

void DataObject::CutCR() {
  Register(DATA_VERSION);
  for (int i = 0; i < m_pLayout->strings.count(); ++i) {
    std::string& s = TextAt(i);
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  }
}

int DataObject::LoadFile(const char* path, int cutCR, bool* damaged) {
  DataFilePtr f = OpenDataFileRead(path);
  if (!f) return 0;
  Load(*f);
  if (cutCR) CutCR();
  if (damaged) *damaged = f->Damaged();
  // Both verdicts are taken before the close, which destroys the DataFile they come from.
  const bool refused = f->OverBudget();
  CloseDataFile(f);
  return refused ? 0 : 1;
}

int DataObject::SaveFile(const char* path) {
  DataFilePtr f = OpenDataFileWrite(path);
  if (!f) return 0;
  Save(*f);
  // Save returns nothing, so a write that failed on the way shows up only here.
  return CloseDataFile(f) ? 1 : 0;
}

int DataObject::LoadNumberedFile(const char* path, const char* ext, int cutCR) {
  std::vector<std::string> names;
  ListNumberedFiles(path ? path : "", ext, names);
  // A file that cannot be opened or goes over its budget passes the turn to the next name. One
  // that is merely damaged counts as loaded and ends the search.
  for (const std::string& name : names)
    if (LoadFile(name.c_str(), cutCR)) return 1;
  return 0;
}

// ---------------------------------------------------------------- lists

void ReadIntList(DataFile& file, Vector<int>& list) {
  // At 4 bytes per entry the list cannot outgrow the file: 100 bytes left allow 25 entries at
  // most. An impossible count comes back as 0 and empties the list.
  int n = file.ReadCount(4);
  list.resize(static_cast<size_t>(n));
  if (n > 0) file.ReadValues(list.data(), 4, n);
}

void WriteIntList(DataFile& file, const Vector<int>& list) {
  file.WriteInt(list.count());
  file.WriteValues(list.data(), 4, list.count());
}
