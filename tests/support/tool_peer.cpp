/*
 * Listens on a Unix stream socket at the path ToolLinkPath gives and turns each full 16-byte
 * message into a ToolNotice. The constructor binds and listens before it starts the thread, so
 * once ok() is true a client can connect at once. Serve takes one connection at a time on that
 * thread and appends under lock_, which WaitFor and Notices also hold while they copy the list.
 */
#include "tests/support/tool_peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/window/tool_link.h"

ToolPeer::ToolPeer(bool answer) : answer_(answer) {
  // The tool's window: class "Vellumtide_Editor", caption "Vellumtide".
  path_ = ToolLinkPath("Vellumtide_Editor", "Vellumtide");
  if (path_.empty() || pipe(stopPipe_) != 0) return;
  // A socket file left at this path would make bind fail.
  unlink(path_.c_str());
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 8) != 0) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return;
  }
  thread_ = std::thread([this] { Serve(); });
}

ToolPeer::~ToolPeer() {
  // The byte wakes the poll in Serve, which has no timeout, so it must come before the join. The
  // descriptors are closed after the join because Serve uses them until it returns.
  if (stopPipe_[1] >= 0 && write(stopPipe_[1], "x", 1) < 0) {
  }
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) close(fd_);
  if (!path_.empty()) unlink(path_.c_str());
  for (int p : stopPipe_)
    if (p >= 0) close(p);
}

void ToolPeer::Serve() {
  std::vector<int> held;  // a hung tool keeps its connections open
  for (;;) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0) continue;
    if (p[1].revents) break;
    int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    uint8_t b[16];
    size_t got = 0;
    // A stream may deliver the 16 bytes in pieces. If the sender closes early, nothing is
    // recorded.
    while (got < sizeof b) {
      ssize_t n = read(c, b + got, sizeof b - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got == sizeof b) {
      ToolNotice n{};
      std::memcpy(&n.dwData, b, 4);
      std::memcpy(&n.value, b + 4, 4);
      std::memcpy(&n.windowId, b + 8, 8);
      {
        std::lock_guard<std::mutex> hold(lock_);
        notices_.push_back(n);
      }
      cv_.notify_all();
    }
    if (answer_) {
      if (write(c, "\1", 1) < 0) {
      }
      close(c);
    } else {
      held.push_back(c);
    }
  }
  for (int c : held) close(c);
}

std::vector<ToolNotice> ToolPeer::WaitFor(size_t count, int timeoutMs) {
  std::unique_lock<std::mutex> hold(lock_);
  // The count includes notices that came before the call; on a timeout the caller gets fewer than
  // count.
  cv_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return notices_.size() >= count; });
  return notices_;
}

std::vector<ToolNotice> ToolPeer::Notices() {
  std::lock_guard<std::mutex> hold(lock_);
  return notices_;
}
