#include "platform/window/instance.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/core/host.h"
#include "platform/core/text.h"

namespace {

// A folder we may keep a lock and a socket in: made if missing, a real
// folder, ours, and closed to group and others.
bool UsableFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The write lock over the whole file.
struct flock WholeFile(short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  return fl;
}

int PidfdOpen(int pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int PidfdKill(int pidfd) { return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0)); }

bool SameUser(int pid) {
  char proc[32];
  std::snprintf(proc, sizeof proc, "/proc/%d", pid);
  struct stat st {};
  return stat(proc, &st) == 0 && st.st_uid == geteuid();
}

}  // namespace

std::string UserRuntimeFolder() {
  std::string xdg = PlatformSetting("XDG_RUNTIME_DIR");
  if (!xdg.empty() && xdg[0] == '/') {
    std::string folder = xdg + "/vellumtide";
    if (UsableFolder(folder)) return folder;
  }
  std::string tmp = PlatformSetting("TMPDIR");
  if (tmp.empty() || tmp[0] != '/') tmp = "/tmp";
  std::string folder = tmp + "/vellumtide-" + std::to_string(geteuid());
  if (UsableFolder(folder)) return folder;
  std::fprintf(stderr, "vellumtide: no private runtime folder (%s is not the user's own)\n", folder.c_str());
  return "";
}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Open(const char* name) {
  Release();
  std::string folder = UserRuntimeFolder();
  if (folder.empty()) return false;
  path_ = folder + "/" + Cp932ToUtf8Lossy(name ? name : "") + ".lock";
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    std::fprintf(stderr, "vellumtide: lock %s: %s\n", path_.c_str(), std::strerror(errno));
    return false;
  }
  held_ = !TryTake();
  return true;
}

bool InstanceLock::TryTake() {
  if (fd_ < 0) return false;
  if (owned_) return true;
  struct flock fl = WholeFile(F_WRLCK);
  owned_ = fcntl(fd_, F_SETLK, &fl) == 0;
  return owned_;
}

int InstanceLock::HolderPid() {
  if (fd_ < 0) return 0;
  struct flock fl = WholeFile(F_WRLCK);
  if (fcntl(fd_, F_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return 0;
  return fl.l_pid;
}

InstanceLock::EndResult InstanceLock::EndHolder(DWORD waitMs) {
  int pid = HolderPid();
  if (pid == 0) return EndResult::NoHolder;
  // A holder in another process namespace shows as no process we can name.
  if (pid < 0 || pid == getpid()) return EndResult::Failed;
  int pidfd = PidfdOpen(pid);
  if (pidfd < 0) return HolderPid() == 0 ? EndResult::NoHolder : EndResult::Failed;
  // The descriptor is the holder's only if that process still holds the lock
  // now: a process that died and left its id to another would have let go.
  if (HolderPid() != pid || !SameUser(pid)) {
    close(pidfd);
    return HolderPid() == 0 ? EndResult::NoHolder : EndResult::Failed;
  }
  if (PidfdKill(pidfd) != 0) {
    close(pidfd);
    return EndResult::Failed;
  }
  struct pollfd p {
    pidfd, POLLIN, 0
  };
  int r;
  do {
    r = poll(&p, 1, static_cast<int>(waitMs));
  } while (r < 0 && errno == EINTR);
  close(pidfd);
  return r > 0 ? EndResult::Ended : EndResult::Waiting;
}

void InstanceLock::Release() {
  if (fd_ >= 0) {
    if (owned_) {
      struct flock fl = WholeFile(F_UNLCK);
      fcntl(fd_, F_SETLK, &fl);
    }
    close(fd_);
  }
  fd_ = -1;
  held_ = false;
  owned_ = false;
}
