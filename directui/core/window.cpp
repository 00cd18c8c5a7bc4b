// Windows: creating the backend's window, binding the library to it,
// showing it, resizing its content and closing it.
#include <algorithm>

#include "directui/core/utf.h"
#include "directui/core/handles.h"
#include "directui/include/exdui_export.h"
#include "directui/core/library.h"
#include "directui/core/theme.h"
#include "directui/core/window.h"

namespace exdui {
namespace {

constexpr int32_t kMaxWindowSide = 16384;
constexpr int kMinimumWidth = 160;
constexpr int kMinimumHeight = 120;

// The new surface is made before the old one is destroyed, so on failure the window keeps its
// previous back buffer. Each side is at least 1.
bool MakeBackBuffer(Window* w) {
  BackendSurface* surface = Backend().SurfaceCreate(std::max(w->width, 1), std::max(w->height, 1));
  if (surface == nullptr) return false;
  if (w->backBuffer != nullptr) Backend().SurfaceDestroy(w->backBuffer);
  w->backBuffer = surface;
  return true;
}

}  // namespace

std::vector<Window*>& AllWindows() { return Library().windows; }

Window* WindowFromWnd(HEXHANDLE hWnd) { return HandleAs<Window>(hWnd, HandleKind::Window); }
Window* WindowFromDui(HEXHANDLE hExDui) { return HandleAs<Window>(hExDui, HandleKind::Dui); }

// Closed windows are skipped, so backend events for a window hidden by CloseWindow reach no
// window.
Window* WindowFromNative(const BackendWindow* native) {
  if (native == nullptr) return nullptr;
  for (Window* w : AllWindows())
    if (w->native == native && !w->closed) return w;
  return nullptr;
}

intptr_t SendWindowMessage(Window* w, int32_t msg, intptr_t wParam, intptr_t lParam) {
  if (w->handler == nullptr) return 0;
  intptr_t slot = 0;
  return w->handler(w->hWnd, w->hExDui, msg, wParam, lParam, &slot);
}

void SendWindowSize(Window* w, intptr_t wParam) {
  // EXM_SIZE packs the width in the low 16 bits and the height in the high 16 bits, each clamped
  // to 0x7FFF. For example, 800 by 600 gives 0x02580320.
  const uint32_t width = static_cast<uint32_t>(std::clamp(w->width, 0, 0x7FFF));
  const uint32_t height = static_cast<uint32_t>(std::clamp(w->height, 0, 0x7FFF));
  SendWindowMessage(w, EXM_SIZE, wParam, static_cast<intptr_t>(width | (height << 16)));
}

bool ResizeWindowContent(Window* w, int32_t width, int32_t height) {
  width = std::clamp(width, 1, kMaxWindowSide);
  height = std::clamp(height, 1, kMaxWindowSide);
  // The unchanged size is judged after clamping. When the buffer cannot be made, the old size is
  // restored, so the size fields still match the back buffer.
  if (width == w->width && height == w->height) return false;
  const int32_t oldWidth = w->width, oldHeight = w->height;
  w->width = width;
  w->height = height;
  if (!MakeBackBuffer(w)) {
    w->width = oldWidth;
    w->height = oldHeight;
    return false;
  }
  w->root.width = width;
  w->root.height = height;
  LayoutCaption(w);
  // The new back buffer holds nothing yet, so pending presentation is dropped and the whole window
  // is repainted.
  RegionClear(w->unpresented);
  InvalidateWindow(w);
  return true;
}

void CloseWindow(Window* w) {
  // Repeat calls do nothing. Closing only hides the window; DestroyWindow frees it.
  if (w->closed) return;
  w->closed = true;
  w->shown = false;
  Backend().WindowShow(w->native, BackendShow::Hide);
}

void DestroyWindow(Window* w) {
  DestroyObjectTree(&w->root);
  w->timers.clear();
  Backend().WindowDestroy(w->native);
  Backend().SurfaceDestroy(w->backBuffer);
  HandleRemove(w->hWnd);
  // The Dui handle exists only once the window has been bound.
  if (w->hExDui != 0) HandleRemove(w->hExDui);
  delete w;
}

}  // namespace exdui

using namespace exdui;

EXDUI_EXPORT HEXHANDLE Ex_WndCreate(HEXHANDLE, const char16_t*, const char16_t* lpwzWindowName,
                                    int32_t x, int32_t y, int32_t width, int32_t height, uint32_t,
                                    uint32_t) {
  if (!LibraryInitialised()) return 0;
  Window* w = new Window;
  w->width = std::clamp(width, 1, kMaxWindowSide);
  w->height = std::clamp(height, 1, kMaxWindowSide);
  w->title = TextView(lpwzWindowName, -1);
  w->native = Backend().WindowCreate(w->title.data(), static_cast<int32_t>(w->title.size()), x, y,
                                     w->width, w->height, CaptionHitTest, w);
  // No handle has been issued at this point, so the cleanup is done here by hand rather than
  // through DestroyWindow.
  if (w->native == nullptr || !MakeBackBuffer(w)) {
    NoteFailure("the window could not be made");
    Backend().WindowDestroy(w->native);
    delete w;
    return 0;
  }
  w->background = CurrentTheme().windowBackground;
  w->root.window = w;
  w->root.style = EXOS_VISIBLE;
  w->root.width = w->width;
  w->root.height = w->height;
  w->hWnd = HandleAdd(HandleKind::Window, w);
  if (w->hWnd == 0) {
    DestroyWindow(w);
    return 0;
  }
  // A window is listed only once it has a handle, so WindowFromNative finds only fully made
  // windows.
  AllWindows().push_back(w);
  InvalidateWindow(w);
  return w->hWnd;
}

EXDUI_EXPORT HEXHANDLE Ex_DUIBindWindowEx(HEXHANDLE hWnd, HEXHANDLE, uint32_t dwStyle, intptr_t,
                                          ExMsgProc lpfnMsgProc) {
  Window* w = WindowFromWnd(hWnd);
  if (w == nullptr) return 0;
  if (w->hExDui != 0) return w->hExDui;  // bound once; later binds change nothing
  w->hExDui = HandleAdd(HandleKind::Dui, w);
  if (w->hExDui == 0) return 0;
  w->bindStyle = dwStyle;
  w->handler = lpfnMsgProc;
  // A resizable window is given a minimum size of 160 by 120.
  if ((dwStyle & EXWS_SIZEABLE) != 0)
    Backend().WindowSetResizable(w->native, true, kMinimumWidth, kMinimumHeight);
  if ((dwStyle & EXWS_CAPTION) != 0) CreateCaption(w);
  InvalidateWindow(w);
  return w->hExDui;
}

EXDUI_EXPORT intptr_t Ex_DUISetLong(HEXHANDLE hExDui, int32_t nIndex, intptr_t dwNewLong) {
  Window* w = WindowFromDui(hExDui);
  // Only the background colour index is supported; the previous colour is returned, and 0 for
  // anything else.
  if (w == nullptr || nIndex != EXWL_BACKGROUNDCOLOR) return 0;
  const intptr_t old = w->background;
  w->background = static_cast<uint32_t>(dwNewLong);
  InvalidateWindow(w);
  return old;
}

EXDUI_EXPORT int32_t Ex_DUIShowWindow(HEXHANDLE hExDui, int32_t nCmdShow, int32_t, int32_t,
                                      int32_t) {
  Window* w = WindowFromDui(hExDui);
  if (w == nullptr || w->closed) return 0;
  const BackendOps& ops = Backend();
  if (nCmdShow == 0) {
    ops.WindowShow(w->native, BackendShow::Hide);
    w->shown = false;
    return 1;
  }
  // The first frame is painted before the window shows, so that it appears
  // with its content, not empty while a slow first paint runs.
  if (!w->sizeSent) {
    // EXM_SIZE is sent once, before the first show, so the handler can lay out before the first
    // paint.
    w->sizeSent = true;
    SendWindowSize(w, 0);
  }
  // The handler may close the window while handling EXM_SIZE; the call then stops but still
  // reports 1.
  if (w->closed) return 1;
  InvalidateWindow(w);
  PaintDirty(w);
  ops.WindowShow(w->native, BackendShow::Show);
  // Command 3 maximizes and commands 2 or 6 minimize, each after showing; any other non-zero
  // command just shows.
  if (nCmdShow == 3) ops.WindowShow(w->native, BackendShow::Maximize);
  if (nCmdShow == 2 || nCmdShow == 6) ops.WindowShow(w->native, BackendShow::Minimize);
  w->shown = true;
  // Text input stays on: typing must reach the focused box without a click.
  ops.StartTextInput(w->native);
  // Presenting comes after showing, so the frame painted before the show reaches the now visible
  // window.
  PresentEverything(w);
  return 1;
}
