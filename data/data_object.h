#pragma once
// The record format shared by every data and save file of the runtime, and
// `DataObject`, the base of every persistent record.
//
// A file starts with an int32 version word. A record is: int32 N, then the N
// plain members' bytes (little-endian, each elemSize x count bytes, in
// registration order); int32 M, then M texts (int32 L = length + 1, then the
// text and its NUL unless L is 1); then whatever its class writes itself
// (lists as an int32 count and the elements, fixed sub-records back to back).
//
// Files are untrusted. The reader bounds every count and text length by the
// bytes left, so nothing is allocated beyond what the file can fill; a read
// past the end yields zeros ("" for a text) and marks the file damaged, and
// from then on every read yields zeros. Loaders carry on and finish; callers
// that must reject damaged files (saves) ask `DataFile::Damaged`.
//
// Records can hold far more memory than their bytes in the file: lists sized
// from another table (a class's resistances by the element count, a unit's
// growth lists by its class's maximum level) and copies of a list's prototype.
// So a file read also has a memory budget: the Vector storage held while it is
// open may reach a fixed allowance plus a small multiple of the file's size.
// That is far above what real games need, whose lists are in the file. Beyond
// it the file is over budget (`DataFile::OverBudget`): damaged, with every
// further read yielding zeros and every list reader stopping, and the loaders
// refuse it as they refuse a file that cannot be read, with the same message.
//
// One file is read or written by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "shell/vector.h"

class AtomicFileWriter;
class VectorMeter;
struct MemberDesc;

// The version word this runtime writes, and the layout every record registers
// when it is reset, copied or saved.
constexpr int DATA_VERSION = 410;
extern int g_nDataVersion;
// The version word of the file opened last by OpenDataFileRead. A mirror for
// reading only: loaders take the version from the file they read
// (`DataFile::Version`).
extern int g_nFileVersion;

// Rows of DataPathTable.
enum DATAPATH {
  DATAPATH_EDITCONFIG,
  DATAPATH_GVALINFO,
  DATAPATH_DEFAULT_PLT,
  DATAPATH_DEFAULT_WPLT,
  DATAPATH_WORLDMAP,
  DATAPATH_STARTEVENT,
  DATAPATH_CLASS,
  DATAPATH_FRIEND,
  DATAPATH_ENEMY,
  DATAPATH_SKILL,
  DATAPATH_ITEM,
  DATAPATH_LAND,
  DATAPATH_SYSTEM,
  DATAPATH_BOOT,
  DATAPATH_WINDOW,
  DATAPATH_COUNT
};
extern const char* const DataPathTable[DATAPATH_COUNT];
// "stg", "plt", "wplt"; only "stg" (stage files) is used.
extern const char* const g_szDataFileExt[3];
// "user_data\SaveData": the slot number and ".dat" are appended.
extern const char* const g_strSaveDataPath;

// An open data file, for reading or for writing.
class DataFile {
 public:
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // The version word read at the head of the file (410 for a file being written).
  int Version() const { return version_; }
  bool IsWriting() const { return writing_; }

  // --- reading ---
  // True once a read went past the end, a count or length was impossible, the
  // structure broke, or the file went over its memory budget. Sticky.
  bool Damaged() const { return damaged_ || OverBudget(); }
  void MarkDamaged();
  // True once what was read from this file held more memory than its budget.
  bool OverBudget() const;
  // True when `bytes` more of Vector storage stay within the budget; otherwise
  // the file is over budget (and damaged) and nothing should be allocated.
  bool Afford(size_t bytes);
  // The most Vector storage held while the file was read, and its budget.
  size_t MemoryPeak() const;
  size_t MemoryBudget() const;
  uint64_t Remaining() const { return damaged_ ? 0 : bytes_.size() - pos_; }
  // For a file that is taken whole or not at all (a save): from its first
  // damage on, list readers stop as they stop over budget, since nothing read
  // after it is kept. Other files read on with zeros to their lists' counts.
  void StopListsAtDamage() { stopListsAtDamage_ = true; }
  // True when a list reader is to read no further entries.
  bool ListsStop() const { return stopListsAtDamage_ ? Damaged() : OverBudget(); }

  // All n bytes, or n zero bytes and the file damaged. False on damage.
  bool ReadBytes(void* dst, size_t n);
  // n elements of elemSize (4 or 8) bytes, little-endian in the file.
  bool ReadValues(void* dst, int elemSize, int count);
  // The members of a record at `record`, in order, as ReadValues reads each;
  // stops at the first that does not fit. False on damage.
  bool ReadMembers(void* record, const MemberDesc* members, int count);
  int ReadInt();
  double ReadDouble();
  // A text; L below 1 reads as "" (and marks the file damaged: no writer
  // produces it), L beyond the bytes left reads as "" and damages the file.
  std::string ReadText();
  // An int32 list count. A negative count, or one whose elements cannot fit in
  // the bytes left at minBytesEach bytes each, marks the file damaged and reads
  // as 0.
  int ReadCount(size_t minBytesEach);

  // --- writing ---
  // Failures are remembered and reported by CloseDataFile.
  void WriteBytes(const void* src, size_t n);
  void WriteValues(const void* src, int elemSize, int count);
  // The members of a record at `record`, in order, as WriteValues writes each.
  void WriteMembers(const void* record, const MemberDesc* members, int count);
  void WriteInt(int v);
  void WriteDouble(double v);
  // L = length + 1, then the bytes and a NUL unless the text is empty.
  void WriteText(const std::string& text);

  // The bytes of a file written to memory (OpenDataMemoryWrite), after close.
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  friend std::unique_ptr<DataFile> OpenDataFileRead(const char* path);
  friend std::unique_ptr<DataFile> OpenDataMemoryRead(const void* data, size_t size);
  friend std::unique_ptr<DataFile> OpenDataFileWrite(const char* path);
  friend std::unique_ptr<DataFile> OpenDataMemoryWrite();
  friend bool CloseDataFile(std::unique_ptr<DataFile>& file);
  DataFile() = default;
  bool Flush();

  // Damages the file once the budget is gone, before a read.
  bool CheckBudget();

  bool writing_ = false;
  bool damaged_ = false;
  bool overBudget_ = false;
  bool stopListsAtDamage_ = false;
  bool writeFailed_ = false;
  int version_ = 0;
  size_t pos_ = 0;
  std::vector<uint8_t> bytes_;                // the whole file when reading; pending bytes when writing
  std::unique_ptr<AtomicFileWriter> writer_;  // null for memory files
  std::unique_ptr<VectorMeter> meter_;        // reading only; set for the opening thread
};
using DataFilePtr = std::unique_ptr<DataFile>;

// Opens a data path (CP932, '\' separators, under the game folder) and reads its
// version word into the file and g_nFileVersion. The file's memory budget counts
// on the calling thread, which reads and closes the file. A missing or empty path opens
// "err". None when the path is 260 bytes or longer, refused, missing, not
// readable, or shorter than its version word.
DataFilePtr OpenDataFileRead(const char* path);
// The same over bytes in memory (tests, fuzzing, tools).
DataFilePtr OpenDataMemoryRead(const void* data, size_t size);
// Opens a data path for writing and writes the version word 410. The bytes go
// to a temporary file beside the target; the target is replaced only by a
// successful CloseDataFile. None when the folder does not exist or the file
// cannot be created.
DataFilePtr OpenDataFileWrite(const char* path);
// A file written to memory; its bytes stay readable after CloseDataFile.
DataFilePtr OpenDataMemoryWrite();
// Closes the file (nothing for none). For a file being written: flushes, syncs
// and renames over the target, and returns false (the old file untouched) when
// any write or step failed. A written file dropped without closing is
// abandoned. The pointer is null afterwards, except for a memory file written,
// which stays for its Bytes().
bool CloseDataFile(DataFilePtr& file);

// One plain member: where it lies in its record, element size (4 or 8) and
// element count. The place is an offset inside the record, so a registration
// stays right when the record is copied or moved.
struct MemberDesc {
  ptrdiff_t nOffset;
  int nSize;
  int nCount;
};

class DataObject {
 public:
  DataObject();
  virtual ~DataObject();
  DataObject(const DataObject& other);
  DataObject& operator=(const DataObject& other);
  DataObject(DataObject&& other) noexcept;
  DataObject& operator=(DataObject&& other) noexcept;

  // Rebuilds both member lists for a file version: ClearMembers, then AddMember,
  // AddMember8 and AddStrings in file order, each gated member only when the
  // version passes its gate. The base registers nothing. What it registers
  // depends on the class and the version only: Register builds it once for
  // each pair and every record of the class takes that one.
  virtual void RegisterMembers(int version);
  // Reads one record: registration for the file's version, N and the plain
  // members, M and the texts, then (for any other version than 410) the 410
  // registration again. Overrides call this first, then read their own data.
  // Members the file does not hold keep their values. Surplus members or texts
  // are reported through Vector's out-of-range line and read over the first
  // member (or text) of the record.
  virtual void Load(DataFile& file);
  // Writes one record in the 410 layout. Overrides validate first where their
  // record says so, call this, then write their own data. A text is cut at its
  // first NUL and to 5119 bytes on a character boundary, and the cut text is
  // kept in the member.
  virtual void Save(DataFile& file);

  // The 410 registration, every plain member zero bytes and every text "".
  // Lists are not touched.
  void Reset();
  // Both records registered at 410; each plain member's bytes and each text
  // copied from `other`'s member at the same position (positions `other` lacks
  // are reported through Vector's out-of-range line).
  void Copy(const DataObject& other);
  // Removes every carriage return from the record's own texts.
  void CutCR();
  // OpenDataFileRead, Load, CutCR when cutCR is not 0, close. 1 when the file
  // opened (a short or damaged file still gives 1; `damaged` tells when given),
  // except that a file over its memory budget gives 0.
  int LoadFile(const char* path, int cutCR, bool* damaged = nullptr);
  // OpenDataFileWrite, Save, CloseDataFile: 1 only when everything was written
  // and the file replaced; the old file is untouched otherwise.
  int SaveFile(const char* path);
  // `path` with its extension replaced by `ext` (kept when it has no '.'), then
  // "_NNN": loads the existing numbered file with the highest number (999 down
  // to 000) that LoadFile opens. 0 when there is none.
  int LoadNumberedFile(const char* path, const char* ext, int cutCR);

  // The registration as it stands (for tools that print records).
  const Vector<MemberDesc>& Members() const;
  const void* MemberData(const MemberDesc& m) const { return reinterpret_cast<const char*>(this) + m.nOffset; }
  int TextCount() const;
  const std::string& Text(int i) const;

 protected:
  void ClearMembers();
  void AddMember(int* first, int count);
  void AddMember8(double* first, int count);
  void AddStrings(std::string* first, int count);
  // The registration of this record's class for `version` unless the lists
  // already stand for it: RegisterMembers the first time a class registers a
  // version, the registration built then afterwards. A rebuild for every
  // record read, written or made would take much of a load. A constructor
  // registers through it: the class is then the one being constructed.
  void Register(int version);

 private:
  // A registration: both lists. Registrations are shared by every record
  // that registers the same lists and never change; each record counts the
  // one it refers to against the thread's meter as its own Vector storage.
  struct Layout;
  static const Layout* EmptyLayout();
  void UseLayout(const Layout* layout);
  // Moves to the registration one entry longer: a member, or a text (nSize 0).
  void AddEntry(const MemberDesc& entry);
  void* Storage(const MemberDesc& m) { return reinterpret_cast<char*>(this) + m.nOffset; }
  std::string& TextAt(int i);
  const Layout* m_pLayout;
  // What the lists were built for by Register: a version and the class whose
  // RegisterMembers built them (none after ClearMembers).
  int m_nLayoutVersion = -1;
  const std::type_info* m_pLayoutClass = nullptr;
};

// A run-time pointer held by a record (a unit's attached event, and the like).
// It is never a member of the file (its slot there is an int32 placeholder
// written as 0) and a copy of the record starts without it, so no copy points at
// what its original was linked to. Moving a record keeps it.
template <class T>
class RunTimeLink {
 public:
  RunTimeLink() = default;
  RunTimeLink(const RunTimeLink&) {}
  RunTimeLink& operator=(const RunTimeLink&) {
    p_ = nullptr;
    return *this;
  }
  RunTimeLink(RunTimeLink&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  RunTimeLink& operator=(RunTimeLink&& o) noexcept {
    p_ = o.p_;
    o.p_ = nullptr;
    return *this;
  }
  RunTimeLink& operator=(T* p) {
    p_ = p;
    return *this;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// Lists inside a record's own data.
// An int32 count and that many int32; the list is resized (entries kept).
void ReadIntList(DataFile& file, Vector<int>& list);
void WriteIntList(DataFile& file, const Vector<int>& list);

// The list pattern: an int32 count, the list resized to it with copies of the
// prototype (entries already there keep their values), then Load on each.
// minBytesEach is the least a record of the element class takes in a file.
// The list grows one loaded record at a time, so a file over its memory budget
// stops it at the record that went over (the list is then shorter than its
// count, and the file refused); so does the first damage of a file read whole
// or not at all.
template <class T>
void ReadRecordList(DataFile& file, Vector<T>& list, const T& prototype, size_t minBytesEach = 8) {
  const size_t n = static_cast<size_t>(file.ReadCount(minBytesEach));
  if (list.size() >= n) {
    list.resize(n, prototype);
  } else {
    if (!file.Afford((n - list.size()) * sizeof(T))) return;
    list.reserve(n);
  }
  for (size_t i = 0; i < n; ++i) {
    if (i == list.size()) list.push_back(prototype);
    list[static_cast<int>(i)].Load(file);
    if (file.ListsStop()) return;
  }
}
template <class T>
void WriteRecordList(DataFile& file, Vector<T>& list) {
  file.WriteInt(list.count());
  for (T& e : list) e.Save(file);
}

// A database table file: the version word, an int32 count, then the records.
// `table` is resized with copies of the prototype and each record loaded; then
// CutCR on each. False when the file cannot be opened, or when it went over its
// memory budget (the table is then emptied).
template <class T>
bool LoadTable(const char* path, Vector<T>& table, const T& prototype, size_t minBytesEach = 8,
               bool* damaged = nullptr) {
  DataFilePtr f = OpenDataFileRead(path);
  if (!f) return false;
  ReadRecordList(*f, table, prototype, minBytesEach);
  if (damaged) *damaged = f->Damaged();
  if (f->OverBudget()) {
    CloseDataFile(f);
    Vector<T>().swap(table);
    return false;
  }
  CloseDataFile(f);
  for (T& e : table) e.CutCR();
  return true;
}
// Writes a table file in the 410 layout (fixtures and tools; the runtime never
// writes its databases). True when the file was written and replaced.
template <class T>
bool SaveTable(const char* path, Vector<T>& table) {
  DataFilePtr f = OpenDataFileWrite(path);
  if (!f) return false;
  WriteRecordList(*f, table);
  return CloseDataFile(f);
}
