#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/window/box_window.h"
#include "platform/window/msgbox.h"
#include "platform/window/widget_window.h"
#include "shell/log.h"
#include "tests/support/display_env.h"
#include "tests/support/xvfb_display.h"

namespace {

struct Expected {
  const std::vector<uint32_t>* pixels;
};

bool MatchesExpected(const WindowCapture& c, const void* context) {
  return c.pixels == *static_cast<const Expected*>(context)->pixels;
}

}  // namespace

// The box shows Japanese glyphs on a plain X server: what the server holds in
// the box's window is the box's own rendering, and that has the text's glyph
// pixels where the text stands.
TEST(BoxWindow, ShowsJapaneseUnderXvfb) {
  XvfbDisplay x;
  if (!x.ok()) GTEST_SKIP() << "no X server could be started";
  TextFace* face = TextFaceOpen("", kBoxFontHeight);
  if (!TextFaceHasFont(face)) {
    TextFaceClose(face);
    GTEST_SKIP() << "no font installed";
  }
  DisplayEnv env(x.name());
  const char* text = "メモリが不足しています！";
  WidgetPanel panel = BoxLayout(face, text, "エラー", MB_OK);
  std::vector<uint32_t> expected(static_cast<size_t>(panel.width) * panel.height);
  WidgetPanelDraw(panel, face, TextBuffer{expected.data(), panel.width, panel.height, panel.width * 4, 4});

  // The glyphs alone, drawn where the box puts its text.
  const Widget* body = nullptr;
  for (const Widget& w : panel.widgets)
    if (w.kind == WidgetKind::Text) body = &w;
  ASSERT_NE(body, nullptr);
  std::vector<uint32_t> glyphs(expected.size(), 0);
  TextDrawString(face, TextBuffer{glyphs.data(), panel.width, panel.height, panel.width * 4, 4}, body->x, body->y, text,
                 1);
  TextFaceClose(face);

  WindowCapture capture;
  bool captured = false;
  std::thread watcher([&] {
    Expected want{&expected};
    captured = CaptureWindow(x.name(), panel.width, panel.height, 10000, MatchesExpected, &want, capture);
    if (captured) CloseWindow(x.name(), capture.window);
  });
  int answer = 0;
  bool shown = BoxShow(text, "エラー", MB_OK, &answer);
  watcher.join();
  ASSERT_TRUE(shown);
  EXPECT_EQ(answer, IDOK);  // closing an OK box answers OK
  ASSERT_TRUE(captured);
  int textPixels = 0;
  for (int y = 0; y < panel.height; ++y)
    for (int px = 0; px < panel.width; ++px) {
      uint32_t got = capture.At(px, y);
      ASSERT_EQ(got, expected[static_cast<size_t>(y) * panel.width + px]) << px << "," << y;
      if (glyphs[static_cast<size_t>(y) * panel.width + px]) {
        EXPECT_EQ(got, 0u);  // black text
        ++textPixels;
      }
    }
  EXPECT_GT(textPixels, 300);
}

// A dialog's panel in its own window: the pointer starts where the panel asks,
// and the close button sends the panel's close command.
TEST(BoxWindow, DialogPanelUnderXvfb) {
  XvfbDisplay x;
  if (!x.ok()) GTEST_SKIP() << "no X server could be started";
  TextFace* face = TextFaceOpen("", kWidgetFontHeight);
  DisplayEnv env(x.name());
  WidgetPanel panel;
  panel.caption = "テスト";
  panel.width = PixelsFromDialogUnits(222);
  panel.height = PixelsFromDialogUnits(171);
  panel.widgets = {WidgetFromDialogUnits(1000, WidgetKind::DefaultButton, "ゲーム開始", 80, 105, 50, 25),
                   WidgetFromDialogUnits(1001, WidgetKind::Button, "ゲーム中止", 80, 140, 50, 18)};
  panel.closeCommand = 1001;
  panel.pointerX = 181;
  panel.pointerY = 180;
  int px = -1, py = -1;
  std::thread watcher([&] {
    WindowCapture capture;
    if (!CaptureWindow(x.name(), panel.width, panel.height, 10000, nullptr, nullptr, capture)) return;
    for (int tries = 0; tries < 100 && !(px == 181 && py == 180); ++tries) {  // the warp may follow the mapping
      PointerInWindow(x.name(), capture.window, &px, &py);
      if (!(px == 181 && py == 180)) usleep(20000);
    }
    CloseWindow(x.name(), capture.window);
  });
  int sent = 0;
  bool shown = WidgetRunModal(
      panel, face,
      [](WidgetPanel&, int command, void* context) {
        *static_cast<int*>(context) = command;
        return true;
      },
      &sent);
  watcher.join();
  TextFaceClose(face);
  ASSERT_TRUE(shown);
  EXPECT_EQ(sent, 1001);
  EXPECT_EQ(px, 181);
  EXPECT_EQ(py, 180);
}

TEST(BoxWindow, HeadlessBoxIsRecorded) {
  MessageBoxSetHeadless(true);
  MessageBoxTakeRecord();
  NoMemoryBox();
  std::vector<RecordedBox> record = MessageBoxTakeRecord();
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0].text, "メモリが不足しています！");
  EXPECT_EQ(record[0].caption, "エラー");
  EXPECT_EQ(record[0].type, MB_OK);
}

// Without a display to open a window on, the box says so at once and shows
// nothing, so that the caller can fall back.
TEST(BoxWindow, RefusesWithoutADisplay) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  int answer = 0;
  EXPECT_FALSE(BoxShow("テスト", "エラー", MB_OK, &answer));
  unsetenv("SDL_VIDEODRIVER");
}
