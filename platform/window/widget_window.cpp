/*
 * Shows a widget panel in an SDL window of its own and blocks until the command callback says it
 * is done. Each round waits briefly for an SDL event, runs the pass hook, and turns the event into
 * a panel press, release or key; a resulting command goes to the callback, and the panel is
 * redrawn. Events that belong to other windows are set aside and put back into SDL's queue at the
 * end. The loop uses SDL video and its event queue, so it belongs on the thread that owns them.
 */
#include "platform/window/widget_window.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/core/text.h"

namespace {

// The widgets' state: the pass hook their modal loops run.
struct WidgetState {
  // Atomic because the loop loads it in every round while another thread may be storing a new
  // hook.
  std::atomic<ModalPassFn> passHook{nullptr};
};
WidgetState& State() {
  static WidgetState state;
  return state;
}

// The dummy and offscreen drivers show nothing, so a modal window there would wait for an answer
// nobody can give. It is also false while no driver is running.
bool RealVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void Present(SDL_Window* win, const WidgetPanel& panel, TextFace* face, std::vector<uint32_t>& pixels) {
  TextBuffer buf{pixels.data(), panel.width, panel.height, panel.width * 4, 4};
  WidgetPanelDraw(panel, face, buf);
  // The surface is fetched for each frame: SDL invalidates it when the window is resized, so a
  // kept pointer could dangle.
  SDL_Surface* s = SDL_GetWindowSurface(win);
  if (!s) return;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  // The window surface may be smaller than the panel; copying only the shared part keeps the
  // conversion inside both buffers.
  int w = std::min(panel.width, s->w);
  int h = std::min(panel.height, s->h);
  SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, pixels.data(), panel.width * 4, s->format->format, s->pixels,
                    s->pitch);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_UpdateWindowSurface(win);
}

bool KeyOf(const SDL_KeyboardEvent& k, WidgetKey* key) {
  switch (k.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: *key = WidgetKey::Enter; return true;
    case SDLK_ESCAPE: *key = WidgetKey::Escape; return true;
    case SDLK_SPACE: *key = WidgetKey::Space; return true;
    case SDLK_TAB: *key = (k.keysym.mod & KMOD_SHIFT) ? WidgetKey::BackTab : WidgetKey::Tab; return true;
    case SDLK_LEFT: *key = WidgetKey::Left; return true;
    case SDLK_RIGHT: *key = WidgetKey::Right; return true;
    case SDLK_UP: *key = WidgetKey::Up; return true;
    case SDLK_DOWN: *key = WidgetKey::Down; return true;
    default: return false;
  }
}

// The window an event belongs to, or 0 for events that name none.
Uint32 EventWindow(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    default: return 0;
  }
}

}  // namespace

void WidgetSetModalPassHook(ModalPassFn hook) { State().passHook.store(hook); }

// False means that no window was shown and onCommand was never called, so the caller can fall back
// on something else. True comes only after the callback ended the loop.
bool WidgetRunModal(WidgetPanel& panel, TextFace* face, WidgetCommandFn onCommand, void* context) {
  if (panel.width <= 0 || panel.height <= 0) return false;
  bool ownVideo = false;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Remembers that video was started here, so that the exits below shut down only what this call
    // started.
    ownVideo = true;
  }
  SDL_Window* win = nullptr;
  // The driver can be asked for only now, since SDL names none before video is up.
  if (RealVideoDriver())
    win = SDL_CreateWindow(Cp932ToUtf8Lossy(panel.caption).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                           panel.width, panel.height, SDL_WINDOW_SHOWN);
  if (!win) {
    if (ownVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // The panel is drawn by the CPU: its window surface is plain memory shown by
  // the window system, without loading a 3-D driver for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A box is answered before anything else: it takes the keyboard at once.
  SDL_RaiseWindow(win);
  SDL_SetWindowInputFocus(win);
  if (panel.pointerX >= 0 && panel.pointerY >= 0) SDL_WarpMouseInWindow(win, panel.pointerX, panel.pointerY);
  const Uint32 id = SDL_GetWindowID(win);
  std::vector<uint32_t> pixels(static_cast<size_t>(panel.width) * panel.height);
  std::vector<SDL_Event> kept;
  Present(win, panel, face, pixels);

  bool done = false;
  while (!done) {
    SDL_Event e;
    // The short time-out keeps the pass hook running about every 15 ms even when no event arrives.
    bool got = SDL_WaitEventTimeout(&e, 15) != 0;
    if (ModalPassFn hook = State().passHook.load()) hook();
    if (!got) continue;
    Uint32 owner = EventWindow(e);
    // Key events that name no window are taken as meant for this one.
    bool ours = owner == id || (owner == 0 && (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP));
    if (!ours) {
      // Pushing the event back at once would make the next wait return it again, so it is held
      // until the loop has ended.
      kept.push_back(e);
      continue;
    }
    bool redraw = false;
    // Kept apart from command because a closeCommand of 0 is still sent, whereas 0 from a click or
    // key means no command.
    bool sent = false;
    int command = 0;
    switch (e.type) {
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && panel.closeCommand >= 0) {
          command = panel.closeCommand;
          sent = true;
        }
        redraw = e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                 e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          WidgetPanelPress(panel, e.button.x, e.button.y);
          redraw = true;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
          command = WidgetPanelRelease(panel, e.button.x, e.button.y);
          sent = command != 0;
          redraw = true;
        }
        break;
      case SDL_KEYDOWN: {
        WidgetKey key;
        if (KeyOf(e.key, &key)) {
          command = WidgetPanelKey(panel, key);
          sent = command != 0;
          redraw = true;
        }
        break;
      }
      default: break;
    }
    if (sent) done = onCommand(panel, command, context);
    // After the final command the window is about to go, so the last redraw is skipped.
    if (redraw && !done) Present(win, panel, face, pixels);
  }
  SDL_DestroyWindow(win);
  // Returns the held events in the order they arrived, behind whatever is queued already. Video is
  // shut down only after this.
  for (SDL_Event& e : kept) SDL_PushEvent(&e);
  if (ownVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}
