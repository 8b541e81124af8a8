/*
 * Builds the draw-mode dialog's panel, turning a layout in dialog units into pixels. Each call
 * returns a new panel by value, so the caller can set the caption, checks and pointer on it while
 * the template stays as it is.
 */
#include "resources/resource.h"

WidgetPanel BootDialogTemplate() {
  WidgetPanel p;
  p.width = PixelsFromDialogUnits(222);
  p.height = PixelsFromDialogUnits(171);
  p.closeCommand = -1;  // no close box: only the two buttons end it
  // The three widgets with id 0 are plain labels that the dialog procedure has no need to look up.
  p.widgets = {
      // The picture static 110 shows nothing; it only keeps its place.
      WidgetFromDialogUnits(0, WidgetKind::Text, "", 7, 7, 20, 21),
      WidgetFromDialogUnits(IDC_BOOT_START, WidgetKind::DefaultButton, "ゲーム開始", 80, 105, 50, 25),
      WidgetFromDialogUnits(IDC_BOOT_CANCEL, WidgetKind::Button, "ゲーム中止", 80, 140, 50, 18),
      WidgetFromDialogUnits(0, WidgetKind::Group, "描画モード", 15, 15, 190, 55),
      WidgetFromDialogUnits(IDC_BOOT_DIRECT3D, WidgetKind::Radio, "Direct3D", 20, 30, 42, 10),
      WidgetFromDialogUnits(IDC_BOOT_DIRECTDRAW, WidgetKind::Radio, "DirectDraw", 80, 30, 45, 10),
      WidgetFromDialogUnits(0, WidgetKind::Text, "詳細な設定は環境設定ファイル「System.ini」で行って下さい。", 20, 50,
                            177, 12),
      WidgetFromDialogUnits(IDC_BOOT_NODIALOG, WidgetKind::Check, "次回からこのダイアログを表示しない", 50, 85, 120,
                            10),
  };
  return p;
}
