#pragma once
// Setting up the input devices, and scripted input.
//
// Scripted input: the file VELLUMTIDE_INPUT names holds one event per line,
//   FRAME KEY down|up
// FRAME counts the input polls from 0, KEY is a virtual-key code (decimal or
// 0x hex) or a key name (A..Z, 0..9, F1..F24, LEFT, RIGHT, UP, DOWN, RETURN,
// ESCAPE, SPACE, TAB, BACK, SHIFT, CONTROL, MENU, INSERT, DELETE, HOME, END,
// PRIOR, NEXT, NUMPAD0..NUMPAD9). Blank lines and lines from '#' on are
// skipped; a line that cannot be read is reported on stderr and skipped. A key
// pressed by the script is held from the poll of its frame until the poll of
// the frame that releases it.
#include <string>

// Main thread, once at start-up: joysticks (not when headless) and the script.
// False when the script names a file that cannot be read; the devices still
// work.
bool InputDevicesOpen();
// Main thread, at shut-down: closes the pads and forgets the script.
void InputDevicesClose();

// The input poll calls this once per frame before it reads any key: the
// script's events for this frame take effect. Polling thread.
void InputScriptFrame();

// Script events from text in the file's format (replacing any script); the next
// InputScriptFrame is frame 0. False when a line could not be read.
bool InputScriptLoad(const std::string& text);

// Where a key pressed by the script is also delivered as a key press, so that
// the keys the main window handles (ESC, F1..F9) work in scripted runs. Null
// by default. Called on the polling thread.
using ScriptKeyDownSink = void (*)(int vk);
void SetScriptKeyDownSink(ScriptKeyDownSink sink);
