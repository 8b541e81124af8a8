#include <gtest/gtest.h>

#include <vector>

#include "platform/window/box_window.h"
#include "platform/window/msgbox.h"
#include "platform/window/widget_panel.h"
#include "resources/resource.h"

namespace {

int ClickAt(WidgetPanel& p, int x, int y) {
  WidgetPanelPress(p, x, y);
  return WidgetPanelRelease(p, x, y);
}

}  // namespace

// 1.5 pixels per dialog unit, and clicks reach the control under them (the
// start-up dialog's layout).
TEST(Widgets, DialogUnitsAndMouse) {
  WidgetPanel p = BootDialogTemplate();
  EXPECT_EQ(p.width, 333);
  EXPECT_EQ(p.height, 256);
  EXPECT_EQ(WidgetAt(p, 181, 190), WidgetIndex(p, 1000));

  EXPECT_EQ(ClickAt(p, 150, 52), 108);  // inside DirectDraw's 45 x 10 units at (80, 30)
  EXPECT_TRUE(WidgetIsChecked(p, 108));
  EXPECT_EQ(ClickAt(p, 40, 52), 107);  // the group keeps one radio checked
  EXPECT_TRUE(WidgetIsChecked(p, 107));
  EXPECT_FALSE(WidgetIsChecked(p, 108));
  EXPECT_EQ(ClickAt(p, 100, 135), 109);
  EXPECT_TRUE(WidgetIsChecked(p, 109));
  EXPECT_EQ(ClickAt(p, 100, 135), 109);
  EXPECT_FALSE(WidgetIsChecked(p, 109));
  EXPECT_EQ(ClickAt(p, 30, 80), 0);  // static text and group boxes send nothing

  // A press moved off the control before the release sends nothing.
  WidgetPanelPress(p, 181, 198);
  EXPECT_EQ(WidgetPanelRelease(p, 5, 5), 0);
}

TEST(Widgets, Keyboard) {
  WidgetPanel p = BootDialogTemplate();
  WidgetSetChecked(p, 107, true);
  EXPECT_EQ(WidgetPanelKey(p, WidgetKey::Enter), 1000);  // no focus: the default button
  EXPECT_EQ(WidgetPanelKey(p, WidgetKey::Escape), kWidgetCancelCommand);

  // Tab stops in order: the two buttons, the checked radio only, the box.
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) {
    WidgetPanelKey(p, WidgetKey::Tab);
    order.push_back(p.widgets[p.focus].id);
  }
  EXPECT_EQ(order, (std::vector<int>{1000, 1001, 107, 109, 1000}));
  WidgetPanelKey(p, WidgetKey::BackTab);
  EXPECT_EQ(p.widgets[p.focus].id, 109);
  EXPECT_EQ(WidgetPanelKey(p, WidgetKey::Space), 109);
  EXPECT_TRUE(WidgetIsChecked(p, 109));
  EXPECT_EQ(WidgetPanelKey(p, WidgetKey::Enter), 1000);  // focus on a check box: still the default

  WidgetPanelKey(p, WidgetKey::BackTab);  // to the radio group
  EXPECT_EQ(WidgetPanelKey(p, WidgetKey::Right), 108);
  EXPECT_TRUE(WidgetIsChecked(p, 108));
  EXPECT_FALSE(WidgetIsChecked(p, 107));
  EXPECT_EQ(WidgetPanelKey(p, WidgetKey::Right), 107);  // wraps within the group

  WidgetPanelKey(p, WidgetKey::BackTab);
  WidgetPanelKey(p, WidgetKey::BackTab);
  EXPECT_EQ(p.widgets[p.focus].id, 1000);
  WidgetPanelKey(p, WidgetKey::Tab);
  EXPECT_EQ(WidgetPanelKey(p, WidgetKey::Enter), 1001);  // a focused push button takes Enter
}

TEST(Widgets, BoxLayoutPerType) {
  TextFace* face = TextFaceOpen("", kBoxFontHeight);
  struct Case {
    UINT type;
    std::vector<int> buttons;
    int closeCommand;
    bool icon;
  } cases[] = {
      {MB_OK, {IDOK}, IDOK, false},
      {MB_OK | MB_ICONHAND, {IDOK}, IDOK, true},
      {MB_YESNO, {IDYES, IDNO}, -1, false},
  };
  for (const Case& c : cases) {
    WidgetPanel p = BoxLayout(face, "一行目\n二行目の方が長い", "エラー", c.type);
    EXPECT_EQ(p.caption, "エラー");
    std::vector<int> buttons;
    bool icon = false;
    for (const Widget& w : p.widgets) {
      if (w.kind == WidgetKind::Button || w.kind == WidgetKind::DefaultButton) buttons.push_back(w.id);
      icon |= w.kind == WidgetKind::StopIcon;
      EXPECT_LE(w.x + w.w, p.width) << c.type;
      EXPECT_LE(w.y + w.h, p.height) << c.type;
    }
    EXPECT_EQ(buttons, c.buttons) << c.type;
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(p.closeCommand, c.closeCommand);
    EXPECT_EQ(WidgetPanelKey(p, WidgetKey::Enter), c.buttons.front());
  }
  // A long line wraps inside the box instead of widening it without end.
  std::string longText(400, 'x');
  WidgetPanel p = BoxLayout(face, longText.c_str(), "", MB_OK);
  EXPECT_LE(p.width, 480 + 2 * 12);
  TextFaceClose(face);
}
