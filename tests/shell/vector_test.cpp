/*
 * Checks what Vector does with an index out of range and how VectorMeter counts storage. A bad
 * access writes a log line and still returns an element; with a main window present it also posts
 * WM_CLOSE. The fixture supplies a log and a window and drains the queue first, so DrainCloses
 * counts only what the test caused.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/window/message.h"
#include "shell/vector.h"
#include "shell/window_link.h"
#include "tests/support/report_log.h"
#include "tests/support/temp_dir.h"

namespace {

LRESULT Ignore(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Takes every queued message and counts the WM_CLOSEs among them.
int DrainCloses() {
  int n = 0;
  MSG m;
  while (PeekMessage(&m, PM_REMOVE))
    if (m.message == WM_CLOSE) ++n;
  return n;
}

class VectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenTestReportLog();
    DrainCloses();
    // A close left pending by an earlier test would otherwise be posted to the new window as soon
    // as its handle is set.
    ClearPendingClose();
    window = CreateMessageWindow(Ignore);
    SetMainWindowHandle(window);
  }
  void TearDown() override {
    SetMainWindowHandle(nullptr);
    DestroyWindow(window);
    ClearPendingClose();
  }
  TempGameDir dir;
  HWND window = nullptr;
};

}  // namespace

TEST_F(VectorTest, BadIndexIsReportedAndYieldsElementZero) {
  Vector<int> v{10, 20, 30};
  struct Case {
    int index;
    const char* line;
  };
  // The brackets hold the bad index, and the first number in parentheses is the size, 3.
  for (Case c : {Case{3, "err Vector外参照 [3] ( 3 , 16 )"}, Case{-1, "err Vector外参照 [-1] ( 3 , 16 )"}}) {
    EXPECT_EQ(v.at(c.index), 10);
    EXPECT_EQ(DrainCloses(), 1);
    EXPECT_EQ(ReportLogLines().back(), c.line);
  }
  EXPECT_EQ(v.at(2), 30);
  EXPECT_EQ(v[1], 20);
  EXPECT_EQ(DrainCloses(), 0);
}

TEST_F(VectorTest, EmptyArrayGivesAStandInWithoutTouchingStorage) {
  Vector<std::string> v;
  v.at(0) = "scribble";
  EXPECT_EQ(v.at(0), "");  // the stand-in is fresh at every access
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(DrainCloses(), 2);
  EXPECT_EQ(ReportLogLines().size(), 2u);
}

TEST_F(VectorTest, CloseBeforeTheWindowExistsIsPostedWhenItDoes) {
  SetMainWindowHandle(nullptr);
  // This call sets the case apart from the next test: after it a null handle means that no window
  // exists yet, so a close is remembered instead of dropped.
  ClearPendingClose();
  Vector<int> v;
  v.at(5);
  EXPECT_EQ(DrainCloses(), 0);
  EXPECT_TRUE(CloseIsPending());
  SetMainWindowHandle(window);
  EXPECT_EQ(DrainCloses(), 1);
  EXPECT_FALSE(CloseIsPending());
}

TEST_F(VectorTest, NothingIsPostedAfterTheWindowIsGone) {
  SetMainWindowHandle(nullptr);  // WM_DESTROY has cleared the handle
  Vector<int> v{1};
  v.at(9);
  EXPECT_FALSE(CloseIsPending());
  EXPECT_EQ(DrainCloses(), 0);
}

TEST(VectorMeter, CountsWhatItsThreadHoldsAndNests) {
  // Made ahead of the meter and still alive at the end, where Held is 0, so earlier storage is not
  // counted.
  Vector<int> before(1000);
  VectorMeter outer(1 << 20);
  {
    Vector<int> a(1000);
    EXPECT_GE(outer.Held(), 4000u);
    VectorMeter inner(100);
    Vector<int> b(1000);  // counted by the newest meter only
    EXPECT_TRUE(inner.Exceeded());
    // Each array takes at least 4000 bytes, so counting b here as well would bring the total to
    // 8000 or more.
    EXPECT_LT(outer.Held(), 8000u);
    // Joined at once, so the other thread's 400000 bytes have come and gone before the peak is
    // read.
    std::thread([] { Vector<int> elsewhere(100000); }).join();  // another thread's storage
    EXPECT_LT(inner.Peak(), 8000u);
  }
  // What the outer meter counted is freed again: it holds nothing and keeps its peak.
  EXPECT_EQ(outer.Held(), 0u);
  EXPECT_GE(outer.Peak(), 4000u);
  EXPECT_FALSE(outer.Exceeded());
  // The limit is 1 << 20 bytes: half of that fits, twice that does not.
  EXPECT_TRUE(outer.Affords(1 << 19));
  EXPECT_FALSE(outer.Affords(2 << 20));
}
