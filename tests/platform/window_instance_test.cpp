#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/window/instance.h"
#include "platform/window/tool_link.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_peer.h"

namespace {

// The test's own runtime folder, so that no other test's lock is touched.
class RuntimeDir {
 public:
  RuntimeDir() {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    saved_ = old ? old : "";
    had_ = old != nullptr;
    mkdir((dir_.path() + "/run").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (dir_.path() + "/run").c_str(), 1);
  }
  ~RuntimeDir() {
    if (had_) {
      setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  std::string path() const { return dir_.path() + "/run"; }

 private:
  TempGameDir dir_;
  std::string saved_;
  bool had_ = false;
};

// A process that holds the lock until it is killed; it tells when it has it.
pid_t StartHolder() {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    InstanceLock lock;
    bool held = lock.Open("ゲーム") && !lock.AlreadyHeld();
    if (write(ready[1], held ? "1" : "0", 1) < 0) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  bool ok = read(ready[0], &c, 1) == 1 && c == '1';
  close(ready[0]);
  return ok ? pid : -1;
}

}  // namespace

TEST(UserRuntimeFolder, IsPrivateAndRefusesAFolderOthersCanReach) {
  RuntimeDir run;
  std::string folder = UserRuntimeFolder();
  EXPECT_EQ(folder, run.path() + "/vellumtide");
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Opened to others: not used; the private folder under the temporary folder
  // is taken instead.
  chmod(folder.c_str(), 0755);
  std::string tmp = run.path() + "/tmp";
  mkdir(tmp.c_str(), 0700);
  setenv("TMPDIR", tmp.c_str(), 1);
  EXPECT_EQ(UserRuntimeFolder(), tmp + "/vellumtide-" + std::to_string(geteuid()));
  // A link in its place is refused too.
  chmod(folder.c_str(), 0700);
  rmdir(folder.c_str());
  ASSERT_EQ(symlink(tmp.c_str(), folder.c_str()), 0);
  EXPECT_NE(UserRuntimeFolder(), folder);
  unsetenv("TMPDIR");
}

TEST(InstanceLock, TheSecondStartSeesTheHolderAndEndsOnlyIt) {
  RuntimeDir run;
  {
    InstanceLock alone;
    ASSERT_TRUE(alone.Open("ゲーム"));
    EXPECT_FALSE(alone.AlreadyHeld());
    EXPECT_EQ(alone.EndHolder(500), InstanceLock::EndResult::NoHolder);
    // The file name is UTF-8 on disk.
    EXPECT_NE(alone.path().find(reinterpret_cast<const char*>(u8"/ゲーム.lock")), std::string::npos);
  }
  pid_t holder = StartHolder();
  ASSERT_GT(holder, 0);
  InstanceLock second;
  ASSERT_TRUE(second.Open("ゲーム"));
  EXPECT_TRUE(second.AlreadyHeld());
  EXPECT_FALSE(second.TryTake());
  EXPECT_EQ(second.EndHolder(2000), InstanceLock::EndResult::Ended);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(second.TryTake());
  // Another name is another lock.
  InstanceLock other;
  ASSERT_TRUE(other.Open("別"));
  EXPECT_FALSE(other.AlreadyHeld());
}

TEST(ToolLink, NoticesReachTheToolAndAHungToolIsNotWaitedForLong) {
  RuntimeDir run;
  EXPECT_FALSE(ToolLinkSend("Vellumtide_Editor", "Vellumtide", 1, 1, 7, 500));  // no tool
  {
    ToolPeer tool;
    ASSERT_TRUE(tool.ok());
    EXPECT_TRUE(ToolLinkSend("Vellumtide_Editor", "Vellumtide", 1, 1, 0x1234500000001ull, 2000));
    EXPECT_TRUE(ToolLinkSend("Vellumtide_Editor", "Vellumtide", 0, 0, 0, 2000));
    std::vector<ToolNotice> got = tool.WaitFor(2, 2000);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].dwData, 1);
    EXPECT_EQ(got[0].value, 1);
    EXPECT_EQ(got[0].windowId, 0x1234500000001ull);
    EXPECT_EQ(got[1].dwData, 0);
    EXPECT_EQ(got[1].value, 0);
  }
  ToolPeer hung(false);
  ASSERT_TRUE(hung.ok());
  EXPECT_FALSE(ToolLinkSend("Vellumtide_Editor", "Vellumtide", 0, 1, 0, 200));
  EXPECT_EQ(hung.WaitFor(1, 2000).size(), 1u);  // it was told, and did not answer
  EXPECT_EQ(ToolLinkWindowId(nullptr), 0u);
}
