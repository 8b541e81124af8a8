/*
 * Reads System.ini and defines the records for the dialog's choice and the window's placement.
 * IniBytes delivers bytes from a file or from memory, ReadPass consumes one key or key-value pair
 * per call, and Assign stores the value in the matching slot. Reading changes only the slots whose
 * keys it finds, so the defaults must be set beforehand.
 */
#include "shell/entry/settings.h"

#include <climits>
#include <cstring>
#include <string>

#include "platform/core/file.h"
#include "platform/core/path.h"

BootConfig g_BootConfig;
WindowSetting g_WindowSetting;

namespace {

constexpr int kMaxPasses = 10000;
constexpr size_t kMaxToken = 2047;
constexpr int kEnd = -1;

// Bytes one at a time, from a file or from memory.
class IniBytes {
 public:
  IniBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit IniBytes(FileReader* file) : file_(file) {}
  int Next() {
    // A file source starts with both at 0, so the first call fills the buffer. A memory source has
    // no file and simply ends here.
    if (pos_ == size_) {
      if (!file_) return kEnd;
      size_ = file_->Read(buffer_, sizeof buffer_);
      data_ = buffer_;
      pos_ = 0;
      if (size_ == 0) return kEnd;
    }
    return data_[pos_++];
  }

 private:
  FileReader* file_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  uint8_t buffer_[4096];
};

enum class Pass { Next, Success, Failure };

void Assign(SystemIni* ini, const Vector<IniKeyEntry>& keys, const std::string& key, const std::string& value) {
  const int rows = keys.count() < SYSTEMINI_SLOTS ? keys.count() : SYSTEMINI_SLOTS;
  for (int i = 0; i < rows; ++i) {
    if (keys[i].m_strKey != key) continue;
    ini->Slot(i) = IniValueToInt(value.c_str());
    return;
  }
}

Pass ReadPass(IniBytes& in, SystemIni* ini, const Vector<IniKeyEntry>& keys) {
  std::string key;
  for (;;) {
    int c = in.Next();
    // A last line "Exit" without its line feed still ends the file properly.
    if (c == kEnd) return key == "Exit" ? Pass::Success : Pass::Failure;
    // Skipped inside a key too: "Window Mode" is read as "WindowMode".
    if (c == ' ' || c == '\t' || c == '\r') continue;
    if (c == '=') break;
    if (c == '\n') return key == "Exit" ? Pass::Success : Pass::Next;
    if (c == 0) return Pass::Success;
    if (key.size() == kMaxToken) return Pass::Failure;
    key += static_cast<char>(c);
  }
  std::string value;
  int end;
  for (;;) {
    end = in.Next();
    if (end == kEnd) return Pass::Failure;
    // The rest of the line is left for the next pass. After "1 // note" the value is "1", and
    // "//note" is then read as a key and dropped at the line feed. A CR kept in the value does no
    // harm, as the number ends at the first non-digit.
    if (end == ' ' || end == '\t' || end == '/' || end == '\n' || end == 0) break;
    if (value.size() == kMaxToken) return Pass::Failure;
    value += static_cast<char>(end);
  }
  Assign(ini, keys, key, value);
  // A NUL ends the file wherever it stands.
  return end == 0 ? Pass::Success : Pass::Next;
}

bool ReadIni(IniBytes& in, SystemIni* ini, const Vector<IniKeyEntry>& keys) {
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    Pass p = ReadPass(in, ini, keys);
    if (p != Pass::Next) return p == Pass::Success;
  }
  return true;
}

}  // namespace

void SetSystemIniDefault(SystemIni* ini, const Vector<IniKeyEntry>& keys) {
  // A key table shorter than eight rows leaves the built-in defaults.
  SystemIni builtIn;
  for (int i = 0; i < SYSTEMINI_SLOTS; ++i) {
    if (i < keys.count()) {
      ini->Slot(i) = keys[i].m_nDefault;
    } else {
      keys.at(i);  // reported: the table is short
      ini->Slot(i) = builtIn.Slot(i);
    }
  }
}

int IniValueToInt(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Capped at 2147483648 after each digit, so v cannot overflow however long the number is. One
    // above INT_MAX is allowed because its negative is exactly INT_MIN.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-v);
  return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

bool ParseSystemIni(const uint8_t* data, size_t size, SystemIni* ini, const Vector<IniKeyEntry>& keys) {
  IniBytes in(data, size);
  return ReadIni(in, ini, keys);
}

bool LoadSystemIni(const char* fileName, SystemIni* ini, const Vector<IniKeyEntry>& keys) {
  std::string host;
  if (ResolveDataPath(fileName, host) != PathStatus::Ok) return false;
  FileReader file;
  if (!file.Open(host)) return false;
  IniBytes in(&file);
  return ReadIni(in, ini, keys);
}

void BootConfig::RegisterMembers(int) {
  // Cleared first, so that registering again does not list the members twice.
  ClearMembers();
  AddMember(&m_nDirect3D, 1);
  AddMember(&m_bNoDialog, 1);
}

void WindowSetting::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nX, 1);
  AddMember(&m_nY, 1);
  AddMember(&m_nWidth, 1);
  AddMember(&m_nHeight, 1);
  AddMember(&m_bMaximized, 1);
}

void WindowSetting::Load(DataFile& file) {
  DataObject::Load(file);
  // Comes after the load, since it corrects the values just read.
  LimitToDesktop(GetDesktopInfo());
}

void WindowSetting::LimitToDesktop(const DesktopInfo& desktop) {
  if (m_nX < 0) m_nX = 0;
  if (m_nX > desktop.usableWidth) m_nX = desktop.usableWidth;
  if (m_nY < 0) m_nY = 0;
  if (m_nY > desktop.usableHeight) m_nY = desktop.usableHeight;
  constexpr int kMinClient = 100;
  // One bad side replaces both: 50 x 600 becomes 640 x 480, not 640 x 600.
  if (m_nWidth < kMinClient || m_nHeight < kMinClient || m_nWidth > desktop.width || m_nHeight > desktop.height) {
    m_nWidth = 640;
    m_nHeight = 480;
  }
}

void WindowSetting::Set(int x, int y, int width, int height, int maximized) {
  m_nX = x;
  m_nY = y;
  m_nWidth = width;
  m_nHeight = height;
  m_bMaximized = maximized;
}
