#pragma once
// A stand-in for the authoring tool: it listens where the runtime looks for
// the tool's window (platform/window/tool_link.h) and records every notice.
// Give the process (and any runtime it starts) an XDG_RUNTIME_DIR of its own
// first, so that parallel tests never hear each other.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ToolNotice {
  int32_t dwData;
  int32_t value;
  uint64_t windowId;
};

class ToolPeer {
 public:
  // `answer`: false makes a hung tool that reads a notice and never answers.
  explicit ToolPeer(bool answer = true);
  ~ToolPeer();
  ToolPeer(const ToolPeer&) = delete;
  ToolPeer& operator=(const ToolPeer&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Waits up to timeoutMs until `count` notices have arrived; the notices so far.
  std::vector<ToolNotice> WaitFor(size_t count, int timeoutMs);
  std::vector<ToolNotice> Notices();

 private:
  void Serve();
  int fd_ = -1;
  int stopPipe_[2] = {-1, -1};
  bool answer_;
  std::string path_;
  std::mutex lock_;
  std::condition_variable cv_;
  std::vector<ToolNotice> notices_;
  std::thread thread_;
};
