#pragma once
// The user's private runtime folder, and the single-instance lock kept in it.
//
// The folder is $XDG_RUNTIME_DIR/vellumtide, or else vellumtide-<uid> in the
// system's temporary folder ($TMPDIR or /tmp). It is created with mode 0700
// and used only when it is a real folder (not a link), owned by the user and
// closed to everyone else, so that no other user can plant a lock or a socket
// in it. Each test that starts the runtime gives it an XDG_RUNTIME_DIR of its
// own, so parallel tests and a game the developer plays never meet.
//
// The lock stands in for the original's named mutex: a file in that folder
// with a POSIX record lock on it, taken without waiting. "Already held" means
// another process holds the lock, and the kernel names that process, so a
// stale file never counts and no PID file is trusted.
//
// Main thread; one lock object at a time per name.
#include <string>

#include "platform/core/types.h"

// The folder's host path, created on first use; "" (with a line on stderr)
// when no safe folder can be had. Any thread.
std::string UserRuntimeFolder();

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Opens the lock named `name` (CP932) and tries to take it. False when the
  // lock file cannot be made at all (no runtime folder); true otherwise, with
  // AlreadyHeld telling whether another process holds it.
  bool Open(const char* name);
  bool AlreadyHeld() const { return held_; }
  // Tries once more to take the lock; true when this process holds it now.
  bool TryTake();

  enum class EndResult {
    NoHolder,  // nobody holds the lock (any more)
    Ended,     // the holder was killed and has ended
    Waiting,   // the holder was killed but had not ended within the wait
    Failed,    // the holder cannot be ended: another user's, or gone from under us
  };
  // Ends the process that holds the lock, the way the original ends its other
  // instance: only the process the kernel names as the holder, only when it
  // runs as the same user, through a process descriptor so that a reused
  // process id is never hit. SIGKILL, then a wait of at most waitMs for its end.
  EndResult EndHolder(DWORD waitMs);

  // Releases the lock and closes the file (the file stays, harmless).
  void Release();

  // The lock file's host path (tests).
  const std::string& path() const { return path_; }

 private:
  int HolderPid();
  int fd_ = -1;
  bool held_ = false;
  bool owned_ = false;
  std::string path_;
};
