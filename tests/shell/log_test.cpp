/*
 * Exercises the report log and the message boxes. Each log test opens Report_Game.txt afresh
 * inside its own temporary directory, writes lines and reads them back, either as raw bytes or
 * split into lines. Boxes are recorded, so a test empties the record with MessageBoxTakeRecord
 * before the call it checks.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "platform/window/msgbox.h"
#include "shell/log.h"
#include "tests/support/report_log.h"
#include "tests/support/temp_dir.h"

TEST(ReportLog, IsTruncatedAtEachStartAndWrittenInCp932WithCrLf) {
  TempGameDir dir;
  OpenTestReportLog();
  ReportLogF("App : ver %s", "410");
  ReportLogF("first run");
  // Opening again discards both lines written so far, so "first run" must be absent from the bytes
  // compared below.
  OpenTestReportLog();
  ReportLogF("App : ver %s", "410");
  ReportLogF("OS : %s\n", "Linux");  // a format's own newline ends the line once
  // The newline inside the text must also become CR LF, so this one call yields two lines in the
  // file.
  ReportLogF("%s", "System.ini の読み込みに失敗しました！\nSystem.ini のバージョンが古い可能性があります。");
  EXPECT_EQ(TempGameDir::ReadFile("Report_Game.txt"), std::string("App : ver 410\r\nOS : Linux\r\n") +
                                                          "System.ini の読み込みに失敗しました！\r\n" +
                                                          "System.ini のバージョンが古い可能性があります。\r\n");
  // The bytes are CP932: "の" is 0x82 0xCC.
  EXPECT_NE(TempGameDir::ReadFile("Report_Game.txt").find("\x82\xCC"), std::string::npos);
}

TEST(ReportLog, LinesFromManyThreadsArriveWhole) {
  TempGameDir dir;
  OpenTestReportLog();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i) ReportLogF("thread %d line %d %s", t, i, "ゲーム");
    });
  for (auto& th : threads) th.join();
  std::vector<std::string> lines = ReportLogLines();
  ASSERT_EQ(lines.size(), 4000u);
  // next[t] is the line number expected from thread t. Threads may interleave freely, but the
  // lines of one thread must keep their order.
  std::vector<int> next(8, 0);
  for (const std::string& l : lines) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(l.c_str(), "thread %d line %d", &t, &i), 2) << l;
    // sscanf stops after the two numbers, so the whole line is rebuilt to catch a tail that was
    // cut or mixed with another thread's.
    ASSERT_EQ(l, "thread " + std::to_string(t) + " line " + std::to_string(i) + " ゲーム");
    EXPECT_EQ(i, next[t]++);
  }
}

TEST(ReportLog, FormattedTextIsNeverFormattedAgain) {
  TempGameDir dir;
  OpenTestReportLog();
  MessageBoxTakeRecord();
  // The argument itself holds directives. A second formatting pass would look for arguments that
  // were not passed, and %n would even write through one.
  ReportLogErrorBoxF("%s", "100%d %s %n");
  EXPECT_EQ(ReportLogLines().back(), "100%d %s %n");
  std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "エラー");
  EXPECT_EQ(boxes[0].text, "100%d %s %n");
}

TEST(ReportLog, ADeletedLogLosesTheLineQuietly) {
  TempGameDir dir;
  OpenTestReportLog();
  std::remove("Report_Game.txt");
  EXPECT_FALSE(ReportLogF("lost"));
  MessageBoxTakeRecord();
  EXPECT_FALSE(ReportLogErrorBoxF("lost too"));
  EXPECT_TRUE(MessageBoxTakeRecord().empty());  // no box when the line could not be written
}

namespace {
int g_fullScreenBoxes = 0;
int FakeFullScreenBox(const char*, const char*, UINT) {
  ++g_fullScreenBoxes;
  return IDOK;
}
}  // namespace

TEST(MessageBoxes, FullScreenGoesThroughTheDrawingLayer) {
  MessageBoxTakeRecord();
  SetFullScreenBox(FakeFullScreenBox);
  EXPECT_EQ(ErrorBoxF("%d", 3), IDOK);
  // The hook is global, so it is taken out before the next box, which has to reach the record.
  SetFullScreenBox(nullptr);
  EXPECT_EQ(g_fullScreenBoxes, 1);
  EXPECT_TRUE(MessageBoxTakeRecord().empty());
  // The queued answer takes the place of a user's click and must be there before the box call that
  // returns it.
  MessageBoxQueueAnswer(IDNO);
  EXPECT_EQ(AppMessageBox("二重起動", "確認", MB_YESNO), IDNO);
  std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].type, MB_YESNO);
}
