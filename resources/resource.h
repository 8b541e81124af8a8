#pragma once
// The program's resources: its icon and the layout of the draw-mode dialog.
#include <cstdint>

#include "platform/window/widget_panel.h"

// The draw-mode dialog's controls.
constexpr int IDC_BOOT_START = 1000;      // "ゲーム開始", the default button
constexpr int IDC_BOOT_CANCEL = 1001;     // "ゲーム中止"
constexpr int IDC_BOOT_DIRECT3D = 107;    // radio
constexpr int IDC_BOOT_DIRECTDRAW = 108;  // radio
constexpr int IDC_BOOT_NODIALOG = 109;    // check box "do not show again"

// The draw-mode dialog, 222 x 171 dialog units, without caption text, checked
// controls or pointer position (the dialog procedure sets those).
WidgetPanel BootDialogTemplate();

// The program icon: kIconSize x kIconSize pixels, 0xAARRGGBB, row by row.
constexpr int kIconSize = 32;
const uint32_t* ProgramIconPixels();
