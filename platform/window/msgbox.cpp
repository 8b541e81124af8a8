/*
 * Shows a modal message box and returns the id of the chosen button. Each call is first logged to
 * stderr, then takes one of two paths. Headless, the box is only recorded and answered from a
 * queue; otherwise it runs on the main thread, where a replaceable box function goes first and
 * SDL's own message box is the fallback. One mutex guards the record and the answers, while the
 * two overrides are atomics read without it.
 */
#include "platform/window/msgbox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/core/host.h"
#include "platform/core/text.h"
#include "platform/window/box_window.h"
#include "platform/window/pump.h"
#include "platform/window/widget_window.h"

namespace {
int OwnBoxWindow(const char* text, const char* caption, UINT type);

// The boxes' state: the record and answers of the headless boxes, and the
// choices tests force.
struct BoxState {
  std::mutex lock;
  std::vector<RecordedBox> record;
  std::deque<int> answers;
  // -1: follow PlatformHeadless; 0 or 1: forced.
  std::atomic<int> forced{-1};
  std::atomic<BoxWindowFn> boxWindow{OwnBoxWindow};
};
BoxState& State() {
  // Never freed, so a thread that still shows a box during exit finds the state alive.
  static BoxState* const state = new BoxState;
  return *state;
}

// The platform's own box window, Japanese text drawn with the game's font. Its
// modal loop takes SDL's events itself and serves sent messages each round.
int OwnBoxWindow(const char* text, const char* caption, UINT type) {
  // ModalPass serves sent messages and runs the pass hooks but does not poll the backend, which
  // leaves the events to the box's loop.
  WidgetSetModalPassHook(ModalPass);
  int answer = 0;
  // 0 means that no box was shown and makes ShowBox fall back to SDL.
  return BoxShow(text, caption, type, &answer) ? answer : 0;
}

bool IsYesNo(UINT type) { return (type & 0x0F) == MB_YESNO; }

int RecordBox(const char* text, const char* caption, UINT type) {
  BoxState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.record.push_back(RecordedBox{text, caption, type});
  // One answer per box, oldest first, returned as queued without a check against the box's
  // buttons.
  if (!s.answers.empty()) {
    int a = s.answers.front();
    s.answers.pop_front();
    return a;
  }
  // Nobody answered: a question is declined, so that a run without a player
  // never takes an action it asks about (ending another instance).
  if (IsYesNo(type)) {
    std::fprintf(stderr, "vellumtide: no answer queued for [%s]: no\n", Cp932ToUtf8Lossy(caption).c_str());
    return IDNO;
  }
  return IDOK;
}

int ShowSdlBox(const char* text, const char* caption, UINT type) {
  std::string t = Cp932ToUtf8Lossy(text);
  std::string c = Cp932ToUtf8Lossy(caption);
  static const SDL_MessageBoxButtonData kOk[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"}};
  // SDL takes UTF-8: はい, いいえ.
  static const char8_t kYes[] = u8"\u306f\u3044";
  static const char8_t kNo[] = u8"\u3044\u3044\u3048";
  static const SDL_MessageBoxButtonData kYesNo[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, reinterpret_cast<const char*>(kNo)},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, reinterpret_cast<const char*>(kYes)}};
  SDL_MessageBoxData data{};
  data.flags = (type & MB_ICONHAND) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  SDL_Window* parent = MainSdlWindow();
  // The main window starts hidden; until it is shown the box has no parent.
  if (parent && (SDL_GetWindowFlags(parent) & SDL_WINDOW_SHOWN)) data.window = parent;
  // SDL gets pointers into t and c, which must outlive the call below.
  data.title = c.c_str();
  data.message = t.c_str();
  data.numbuttons = IsYesNo(type) ? 2 : 1;
  data.buttons = IsYesNo(type) ? kYesNo : kOk;
  int pressed = 0;
  // A failure or a box closed without a button counts as No for a question, otherwise as OK.
  if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed <= 0) {
    std::fprintf(stderr, "vellumtide: message box not shown: %s\n", SDL_GetError());
    return IsYesNo(type) ? IDNO : IDOK;
  }
  return pressed;
}

int ShowBox(const char* text, const char* caption, UINT type) {
  if (BoxWindowFn fn = State().boxWindow.load()) {
    int r = fn(text, caption, type);
    if (r != 0) return r;
  }
  return ShowSdlBox(text, caption, type);
}

}  // namespace

void MessageBoxSetHeadless(bool headless) { State().forced.store(headless ? 1 : 0); }

std::vector<RecordedBox> MessageBoxTakeRecord() {
  BoxState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  std::vector<RecordedBox> out;
  out.swap(s.record);
  return out;
}

void MessageBoxQueueAnswer(int answer) {
  BoxState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.answers.push_back(answer);
}

void SetBoxWindow(BoxWindowFn fn) { State().boxWindow.store(fn ? fn : OwnBoxWindow); }

int PlatformMessageBox(const char* text, const char* caption, UINT type) {
  const char* t = text ? text : "";
  const char* c = caption ? caption : "";
  std::fprintf(stderr, "[%s] %s\n", Cp932ToUtf8Lossy(c).c_str(), Cp932ToUtf8Lossy(t).c_str());
  int forced = State().forced.load();
  if (forced == 1 || (forced < 0 && PlatformHeadless())) return RecordBox(t, c, type);
  int answer = 0;
  // False means the lambda never ran, because there is no main thread or it ended first, so
  // showing the box here cannot show it twice. The captures by reference hold because the call
  // blocks until the request is answered.
  if (!RunOnMainThread([&] { answer = ShowBox(t, c, type); })) answer = ShowBox(t, c, type);
  return answer;
}
