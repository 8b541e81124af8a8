#include "tests/support/xvfb_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdio.h>
#include <time.h>

namespace {

// SDL loads the X extension libraries and the OpenGL driver when a window or
// renderer needs them and unloads them again; what they keep for the life of
// the process then looks like a leak to the leak checker. Holding them loaded
// keeps their memory known.
void HoldXLibraries() {
  static const bool held = [] {
    for (const char* lib : {"libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXinerama.so.1", "libXrandr.so.2",
                            "libXss.so.1", "libXxf86vm.so.1", "libXfixes.so.3", "libXrender.so.1", "libxkbcommon.so.0",
                            "libGL.so.1", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
      dlopen(lib, RTLD_NOW | RTLD_NODELETE);
    }
    return true;
  }();
  (void)held;
}

// The test's own X clients look at windows that the code under test may
// destroy at any moment; Xlib's default handler would end the whole test
// program on the resulting BadWindow.
int NoteXError(Display*, XErrorEvent* e) {
  fprintf(stderr, "X error %d on request %d ignored\n", e->error_code, e->request_code);
  return 0;
}

}  // namespace

XvfbDisplay::XvfbDisplay() {
  HoldXLibraries();
  XSetErrorHandler(NoteXError);
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-br",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  for (int tries = 0; tries < 100 && poll(&p, 1, 100) >= 0; ++tries) {
    if (!(p.revents & (POLLIN | POLLHUP))) continue;
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n <= 0 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return;
  }
  pid_ = pid;
  name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

namespace {

// <chrono> cannot be compiled with CP932 literals (its micro sign has no CP932
// form), so time is read from the monotonic clock directly.
long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

Window FindWindow(Display* d, int width, int height) {
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.width == width && a.height == height)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

bool CaptureWindow(const std::string& display, int width, int height, int timeoutMs,
                   bool (*done)(const WindowCapture&, const void*), const void* context, WindowCapture& out) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  long until = NowMs() + timeoutMs;
  bool captured = false;
  while (NowMs() < until) {
    Window w = FindWindow(d, width, height);
    if (w) {
      XImage* img = XGetImage(d, w, 0, 0, width, height, AllPlanes, ZPixmap);
      if (img) {
        out.window = w;
        out.width = width;
        out.height = height;
        out.pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x)
            out.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF;
        XDestroyImage(img);
        captured = true;
        if (!done || done(out, context)) break;
      }
    }
    usleep(20000);
  }
  XCloseDisplay(d);
  return captured;
}

bool CloseWindow(const std::string& display, unsigned long window) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  bool ok = XSendEvent(d, window, False, NoEventMask, &e) != 0;
  XFlush(d);
  XCloseDisplay(d);
  return ok;
}

bool PointerInWindow(const std::string& display, unsigned long window, int* x, int* y) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  Window root = 0, child = 0;
  int rx = 0, ry = 0;
  unsigned mask = 0;
  bool ok = XQueryPointer(d, window, &root, &child, &rx, &ry, x, y, &mask) != 0;
  XCloseDisplay(d);
  return ok;
}

bool WindowPosition(const std::string& display, unsigned long window, int* x, int* y) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  Window child = 0;
  bool ok = XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, x, y, &child) != 0;
  XCloseDisplay(d);
  return ok;
}
