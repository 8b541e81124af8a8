/*
 * Delivers one small notice over a Unix stream socket and reports whether the peer acknowledged
 * it. ToolLinkSend turns the allowed time into a single deadline, and connecting, writing and
 * reading all wait against it, so a slow step leaves less time for the next. The socket is
 * non-blocking, which leaves WaitFor as the place where the calls sleep. Failures at any step come
 * back as a plain false, and the descriptor is closed on the same path as after success.
 */
#include "platform/window/tool_link.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/core/text.h"
#include "platform/window/instance.h"

namespace {

// Real milliseconds: the wait is bounded in wall time even on the fake clock.
int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits for `events` on fd until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, int64_t deadline) {
  // A signal that interrupts poll starts another round, and the time left is worked out anew, so
  // repeated signals cannot stretch the wait.
  for (;;) {
    int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    struct pollfd p {
      fd, events, 0
    };
    int r = poll(&p, 1, static_cast<int>(left));
    if (r > 0) return (p.revents & events) != 0;
    if (r < 0 && errno != EINTR) return false;
  }
}

bool Connect(int fd, const std::string& path, int64_t deadline) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must leave room for the terminating zero that the copy below takes along.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
  if (errno != EINPROGRESS && errno != EAGAIN) return false;  // no tool listening
  if (!WaitFor(fd, POLLOUT, deadline)) return false;
  int err = 0;
  socklen_t len = sizeof err;
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

bool PeerIsOurUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

// Writes the lowest byte first whatever the host's byte order: 0x0102 in 4 bytes becomes 02 01 00
// 00.
void PutLE(uint8_t* at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::string ToolLinkPath(const char* className, const char* caption) {
  std::string folder = UserRuntimeFolder();
  if (folder.empty()) return "";
  return folder + "/" + Cp932ToUtf8Lossy(className ? className : "") + "-" + Cp932ToUtf8Lossy(caption ? caption : "") +
         ".sock";
}

bool ToolLinkSend(const char* className, const char* caption, int32_t dwData, int32_t value, uint64_t windowId,
                  DWORD waitMs) {
  std::string path = ToolLinkPath(className, caption);
  if (path.empty()) return false;
  const int64_t deadline = NowMs() + waitMs;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool answered = false;
  if (Connect(fd, path, deadline) && PeerIsOurUser(fd)) {
    uint8_t notice[16];
    PutLE(notice, static_cast<uint32_t>(dwData), 4);
    PutLE(notice + 4, static_cast<uint32_t>(value), 4);
    PutLE(notice + 8, windowId, 8);
    size_t sent = 0;
    while (sent < sizeof notice) {
      // MSG_NOSIGNAL turns a peer that has hung up into an error return; otherwise SIGPIPE could
      // end the process. A partial send continues at the first unsent byte.
      ssize_t n = send(fd, notice + sent, sizeof notice - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!WaitFor(fd, POLLOUT, deadline)) break;
      } else {
        break;
      }
    }
    uint8_t ack = 0;
    while (sent == sizeof notice && WaitFor(fd, POLLIN, deadline)) {
      ssize_t n = recv(fd, &ack, 1, 0);
      // A return of 0 means the peer closed without answering, so answered stays false.
      if (n == 1) answered = true;
      if (n == 1 || n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
  }
  close(fd);
  return answered;
}

uint64_t ToolLinkWindowId(HWND hwnd) {
  if (!hwnd) return 0;
  // Process id 1234 (0x4D2) gives 0x000004D200000001.
  return static_cast<uint64_t>(static_cast<uint32_t>(getpid())) << 32 | 1u;
}
