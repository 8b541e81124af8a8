#include "platform/core/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {
// The file layer's state: the fault a test has asked the atomic writer for.
struct FileState {
  std::atomic<AtomicWriteStep> fault{AtomicWriteStep::None};
};
FileState& State() {
  static FileState state;
  return state;
}

bool FaultAt(AtomicWriteStep s) { return State().fault.load(std::memory_order_relaxed) == s; }

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

// The temporary file of a target: one name per target, so that a write cut
// short by a crash leaves at most one file behind, which the next write of the
// same target replaces.
constexpr char kTempSuffix[] = ".tmp";
// Writers before the fixed name made "<target>.tmp" and six random letters.
constexpr size_t kOldTempRandom = 6;

bool IsTempOf(const std::string& name, const std::string& base) {
  const std::string stem = base + kTempSuffix;
  if (name.compare(0, stem.size(), stem) != 0) return false;
  if (name.size() == stem.size()) return true;
  if (name.size() != stem.size() + kOldTempRandom) return false;
  for (size_t i = stem.size(); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Removes every temporary file of `target` left by a write that never ended:
// it only takes room, which a nearly full disk needs for the next write.
void RemoveStaleTemps(const std::string& target) {
  const std::string dir = DirOf(target);
  const size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d))
    if (IsTempOf(e->d_name, base)) ::unlinkat(::dirfd(d), e->d_name, 0);
  ::closedir(d);
}
}  // namespace

void SetAtomicWriteFault(AtomicWriteStep step) { State().fault.store(step, std::memory_order_relaxed); }

FileReader::~FileReader() { Close(); }

bool FileReader::Open(const std::string& hostPath) {
  Close();
  failed_ = false;
  fd_ = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st;
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    return false;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  pos_ = 0;
  return true;
}

void FileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = pos_ = 0;
}

size_t FileReader::Read(void* dst, size_t n) {
  if (fd_ < 0) return 0;
  size_t got = 0;
  char* p = static_cast<char*>(dst);
  while (got < n) {
    ssize_t r = ::read(fd_, p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      break;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  pos_ += got;
  return got;
}

bool FileReader::ReadExact(void* dst, size_t n) { return Read(dst, n) == n; }

bool FileReader::Seek(uint64_t pos) {
  if (fd_ < 0 || pos > size_) return false;
  if (::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) return false;
  pos_ = pos;
  return true;
}

bool ReadWholeFile(const std::string& hostPath, std::vector<uint8_t>& out, uint64_t maxBytes) {
  out.clear();
  FileReader f;
  if (!f.Open(hostPath) || f.Size() > maxBytes) return false;
  out.resize(static_cast<size_t>(f.Size()));
  if (!f.ReadExact(out.data(), out.size())) {
    out.clear();
    return false;
  }
  return true;
}

bool HostFileExists(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HostDirExists(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostRemoveFile(const std::string& hostPath) { return ::unlink(hostPath.c_str()) == 0; }

AtomicFileWriter::~AtomicFileWriter() { Abort(); }

bool AtomicFileWriter::Open(const std::string& hostPath) {
  Abort();
  failed_ = false;
  target_ = hostPath;
  if (FaultAt(AtomicWriteStep::Open)) return false;
  RemoveStaleTemps(hostPath);
  // Made anew, never opened through a link planted in its place.
  const std::string temp = hostPath + kTempSuffix;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Whatever the process's mask, a settings file should read like any other.
  fchmod(fd, 0644);
  fd_ = fd;
  temp_ = temp;
  return true;
}

bool AtomicFileWriter::Write(const void* src, size_t n) {
  if (fd_ < 0 || failed_) return false;
  if (FaultAt(AtomicWriteStep::Write)) {
    failed_ = true;
    return false;
  }
  const char* p = static_cast<const char*>(src);
  while (n > 0) {
    ssize_t r = ::write(fd_, p, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return false;
    }
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool AtomicFileWriter::Commit() {
  if (fd_ < 0) return false;
  if (failed_) {
    Abort();
    return false;
  }
  if (FaultAt(AtomicWriteStep::Sync) || fsync(fd_) != 0) {
    Abort();
    return false;
  }
  if (::close(fd_) != 0) {
    fd_ = -1;
    Abort();
    return false;
  }
  fd_ = -1;
  if (FaultAt(AtomicWriteStep::Rename) || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    Abort();
    return false;
  }
  temp_.clear();
  // The rename is durable only once the folder itself is synced.
  int dfd = ::open(DirOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void AtomicFileWriter::Abort() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}
