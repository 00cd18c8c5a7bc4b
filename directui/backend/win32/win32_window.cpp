// Windows of the seam: a top-level window without the system frame (the
// library draws its own caption bar), its messages turned into the seam's
// events, the IME placed at the caret, the clipboard and the clock.
#include <windows.h>
#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <deque>
#include <string>

#include "directui/backend/win32/win32_keys.h"
#include "directui/backend/win32/win32_objects.h"
#include "directui/backend/win32/win32_ops.h"
#include "directui/backend/win32/win32_session.h"

namespace exdui {

// Per-window record passed to CreateWindowExW as its creation parameter and kept in GWLP_USERDATA,
// so WindowProc finds it from the HWND. WindowCreate allocates it and WindowDestroy frees it after
// detaching it from the window.
struct BackendWindow {
  HWND hwnd = nullptr;
  // Called on WM_NCHITTEST with owner and client coordinates; when null, the whole window counts
  // as client area.
  BackendHitTest hitTest = nullptr;
  void* owner = nullptr;
  bool resizable = false;
  // Floors for WM_GETMINMAXINFO. Zero leaves the system's own minimum in place, because that
  // handler takes the larger of the two.
  int32_t minWidth = 0, minHeight = 0;
  // Cleared on WM_MOUSELEAVE, so the next move asks for a new leave notification.
  bool tracking = false;             // a WM_MOUSELEAVE has been asked for
  char16_t highSurrogate = 0;        // first half of a character typed in two messages
  int32_t wheelRest = 0;             // wheel delta short of a notch
  // The last state reported to the core; comparing against it keeps Maximized and Restored from
  // being pushed again on every WM_SIZE.
  bool maximized = false;
  // Not owned here: WindowPresent records it and WM_PAINT copies from it.
  BackendSurface* lastPresented = nullptr;  // what WM_PAINT puts back on the screen
};

namespace win32 {
namespace {

// Registered by Init and unregistered by Quit; every window this file creates uses this class.
constexpr wchar_t kWindowClass[] = L"ToviDirectUIWindow";
constexpr int kWheelNotch = WHEEL_DELTA;

// The event plus the text it carries. The event's text pointer is filled in only when WaitEvent
// hands it out, so the queue can move entries freely.
struct QueuedEvent {
  BackendEvent event;
  std::u16string text;
};

// Process-wide state shared by the window procedure and all the ops in this file, for every
// window.
struct WindowState {
  bool registered = false;
  std::string lastError;
  std::deque<QueuedEvent> queue;
  // Keeps the memory behind the handed-out event's text pointer alive until the next WaitEvent
  // call replaces it.
  std::u16string currentText;  // the text of the event last handed out
  // Set on each mouse press and cleared when that window is destroyed; CaptureMouse captures to
  // it.
  BackendWindow* mouseWindow = nullptr;  // gets the capture
  // Applied by WM_SETCURSOR over the client area; Init starts it as the arrow.
  HCURSOR cursor = nullptr;
  std::vector<BackendWindow*> windows;
};

// A function-local static, built on first use.
WindowState& State() {
  static WindowState state;
  return state;
}

// Stamps the kind and window onto the event and appends it. A null window is used for Quit.
void Push(BackendWindow* w, BackendEventKind kind, BackendEvent event = {},
          std::u16string text = {}) {
  event.kind = kind;
  event.window = w;
  State().queue.push_back(QueuedEvent{event, std::move(text)});
}

// Reads the pointer stored on WM_NCCREATE. It is zero before that message and after WindowDestroy
// clears it.
BackendWindow* WindowOf(HWND hwnd) {
  return reinterpret_cast<BackendWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// WM_NCHITTEST gives screen coordinates, which are converted to client coordinates before the
// owner is asked. Every caption or resize area becomes HTCLIENT while maximised; Client, and any
// unmatched value, become HTCLIENT.
LRESULT HitTest(BackendWindow* w, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(w->hwnd, &p);
  if (w->hitTest == nullptr) return HTCLIENT;
  // A maximised window is neither moved nor sized by its edges.
  const bool maximized = IsZoomed(w->hwnd) != FALSE;
  switch (w->hitTest(w->owner, p.x, p.y)) {
    case BackendHitArea::Caption: return maximized ? HTCLIENT : HTCAPTION;
    case BackendHitArea::ResizeTopLeft: return maximized ? HTCLIENT : HTTOPLEFT;
    case BackendHitArea::ResizeTop: return maximized ? HTCLIENT : HTTOP;
    case BackendHitArea::ResizeTopRight: return maximized ? HTCLIENT : HTTOPRIGHT;
    case BackendHitArea::ResizeRight: return maximized ? HTCLIENT : HTRIGHT;
    case BackendHitArea::ResizeBottomRight: return maximized ? HTCLIENT : HTBOTTOMRIGHT;
    case BackendHitArea::ResizeBottom: return maximized ? HTCLIENT : HTBOTTOM;
    case BackendHitArea::ResizeBottomLeft: return maximized ? HTCLIENT : HTBOTTOMLEFT;
    case BackendHitArea::ResizeLeft: return maximized ? HTCLIENT : HTLEFT;
    case BackendHitArea::Client: break;
  }
  return HTCLIENT;
}

// The held buttons of a mouse message's wParam.
uint32_t HeldButtons(WPARAM wParam) {
  // Only the left, middle and right buttons are mapped; other MK_ flags are ignored.
  uint32_t held = 0;
  if (wParam & MK_LBUTTON) held |= kHeldLeft;
  if (wParam & MK_MBUTTON) held |= kHeldMiddle;
  if (wParam & MK_RBUTTON) held |= kHeldRight;
  return held;
}

// Coordinates are read as signed, so under capture a pointer left of or above the client area
// arrives with negative values. A press records its window as the one CaptureMouse will capture
// to.
void PushMouse(BackendWindow* w, BackendEventKind kind, WPARAM wParam, LPARAM lParam,
               uint8_t button, uint8_t clicks) {
  BackendEvent e;
  e.x = GET_X_LPARAM(lParam);
  e.y = GET_Y_LPARAM(lParam);
  e.button = button;
  e.clicks = clicks;
  e.buttons = HeldButtons(wParam);
  e.modifiers = HeldModifiers();
  if (kind == BackendEventKind::MouseDown) State().mouseWindow = w;
  Push(w, kind, e);
}

// Bit 24 of lParam is the extended-key flag, which LibraryKey takes alongside the virtual key.
// Keys it maps to 0 are dropped. Bit 30 is the previous key state, so a KeyDown with it set is an
// auto-repeat.
void PushKey(BackendWindow* w, BackendEventKind kind, WPARAM wParam, LPARAM lParam) {
  BackendEvent e;
  e.key = LibraryKey(uint32_t(wParam), (lParam & (1 << 24)) != 0);
  if (e.key == 0) return;
  e.scancode = LibraryScancode(e.key);
  e.modifiers = HeldModifiers();
  e.repeat = kind == BackendEventKind::KeyDown && (lParam & (1 << 30)) != 0;
  Push(w, kind, e);
}

// A typed character. Control characters are not text: the keys that make
// them (Enter, Backspace, Ctrl+letters) arrive as key events.
void PushChar(BackendWindow* w, char16_t unit) {
  // A high surrogate is stored and nothing is pushed until its low half arrives. For example,
  // U+1F600 arrives as 0xD83D then 0xDE00 and becomes one Text event holding both units. A low
  // half with no stored high half is dropped.
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    w->highSurrogate = unit;
    return;
  }
  std::u16string text;
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (w->highSurrogate == 0) return;
    text = {w->highSurrogate, unit};
  } else if (unit >= 0x20 && unit != 0x7F) {
    text = {unit};
  }
  // Cleared on every unit that is not a high surrogate, control characters included, so an
  // unpaired high half is discarded.
  w->highSurrogate = 0;
  if (text.empty()) return;
  BackendEvent e;
  Push(w, BackendEventKind::Text, e, std::move(text));
}

// The first call, with no buffer, returns the size in bytes; that count halved gives the UTF-16
// units. A negative IMM error code yields empty text.
std::u16string CompositionString(HIMC context, DWORD which) {
  const LONG bytes = ImmGetCompositionStringW(context, which, nullptr, 0);
  if (bytes <= 0) return {};
  std::u16string text(size_t(bytes) / sizeof(char16_t), u'\0');
  ImmGetCompositionStringW(context, which, text.data(), DWORD(bytes));
  return text;
}

// In-place composition: the library draws the composed text itself; the
// result arrives as text, so the system's own composition window stays shut.
bool HandleComposition(BackendWindow* w, LPARAM lParam) {
  // Without an input context this returns false, so the message falls through to DefWindowProc.
  HIMC context = ImmGetContext(w->hwnd);
  if (context == nullptr) return false;
  if (lParam & GCS_RESULTSTR) {
    std::u16string result = CompositionString(context, GCS_RESULTSTR);
    // When a result and a new composition come in one message, the empty Composition and the Text
    // come first and the new composition string follows.
    Push(w, BackendEventKind::Composition);  // the composition ends
    if (!result.empty()) Push(w, BackendEventKind::Text, {}, std::move(result));
  }
  if (lParam & GCS_COMPSTR) {
    BackendEvent e;
    std::u16string text = CompositionString(context, GCS_COMPSTR);
    // The caret position is the low word of the GCS_CURSORPOS query. Without that flag it is the
    // end of the text, for example 3 for a three-unit composition.
    e.cursor = (lParam & GCS_CURSORPOS)
                   ? LOWORD(ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0))
                   : int32_t(text.size());
    Push(w, BackendEventKind::Composition, e, std::move(text));
  }
  ImmReleaseContext(w->hwnd, context);
  return true;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the message that carries lpCreateParams. Storing the pointer here lets later
  // messages, WM_NCCALCSIZE during creation among them, find the record. It also sets hwnd before
  // CreateWindowExW returns, which WindowCreate then uses.
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    reinterpret_cast<BackendWindow*>(create->lpCreateParams)->hwnd = hwnd;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  BackendWindow* w = WindowOf(hwnd);
  // Messages arriving before WM_NCCREATE, or after WindowDestroy has cleared the pointer, get only
  // default handling.
  if (w == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  BackendEvent e;
  switch (msg) {
    case WM_NCCALCSIZE:
      // No system frame: the client area is the whole window.
      if (wParam) return 0;
      break;
    case WM_NCACTIVATE:
      return TRUE;  // nothing of a frame to redraw
    case WM_NCPAINT:
      return 0;
    case WM_NCHITTEST:
      return HitTest(w, lParam);
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // Taking the maximum keeps the system's minimum whenever the stored floor is zero or
      // smaller.
      info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, w->minWidth);
      info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, w->minHeight);
      return 0;
    }
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) return 0;  // the content keeps its size
      e.width = LOWORD(lParam);
      e.height = HIWORD(lParam);
      Push(w, BackendEventKind::Resized, e);
      // Pushed after Resized, so the core already has the new size when it learns of the state
      // change.
      if ((wParam == SIZE_MAXIMIZED) != w->maximized) {
        w->maximized = wParam == SIZE_MAXIMIZED;
        Push(w, w->maximized ? BackendEventKind::Maximized : BackendEventKind::Restored, e);
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      // The system moves the window from here; the library counts the press
      // for its double click on the caption.
      if (wParam == HTCAPTION) Push(w, BackendEventKind::CaptionPressed);
      break;
    case WM_NCLBUTTONDBLCLK:
      // Maximising on a double click is the library's choice, not the system's.
      if (wParam == HTCAPTION) {
        Push(w, BackendEventKind::CaptionPressed);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // the library paints every pixel
    // The invalid area is restored from the last presented surface without waiting for the core,
    // then Exposed lets the core redraw. BeginPaint and EndPaint validate the region even when
    // nothing has been presented, so WM_PAINT does not repeat.
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      if (w->lastPresented != nullptr) {
        SurfaceFlush(w->lastPresented);
        PresentSurface(w->lastPresented->d2d, dc, paint.rcPaint);
      }
      EndPaint(hwnd, &paint);
      Push(w, BackendEventKind::Exposed);
      return 0;
    }
    case WM_CLOSE:
      Push(w, BackendEventKind::CloseRequested);
      return 0;
    case WM_SETFOCUS:
      Push(w, BackendEventKind::FocusGained);
      return 0;
    case WM_KILLFOCUS:
      Push(w, BackendEventKind::FocusLost);
      return 0;
    case WM_MOUSEMOVE:
      if (!w->tracking) {
        // TME_LEAVE requests one WM_MOUSELEAVE. Tracking is recorded only if the request
        // succeeded, so a failed request is retried on the next move.
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
        w->tracking = TrackMouseEvent(&track) != FALSE;
      }
      PushMouse(w, BackendEventKind::MouseMove, wParam, lParam, 0, 0);
      return 0;
    case WM_MOUSELEAVE:
      w->tracking = false;
      Push(w, BackendEventKind::MouseLeave);
      return 0;
    case WM_LBUTTONDOWN: PushMouse(w, BackendEventKind::MouseDown, wParam, lParam, kButtonLeft, 1); return 0;
    // Double-click messages arrive because the class has CS_DBLCLKS; the second press is reported
    // as MouseDown with clicks 2.
    case WM_LBUTTONDBLCLK: PushMouse(w, BackendEventKind::MouseDown, wParam, lParam, kButtonLeft, 2); return 0;
    case WM_LBUTTONUP: PushMouse(w, BackendEventKind::MouseUp, wParam, lParam, kButtonLeft, 1); return 0;
    case WM_RBUTTONDOWN: PushMouse(w, BackendEventKind::MouseDown, wParam, lParam, kButtonRight, 1); return 0;
    case WM_RBUTTONDBLCLK: PushMouse(w, BackendEventKind::MouseDown, wParam, lParam, kButtonRight, 2); return 0;
    case WM_RBUTTONUP: PushMouse(w, BackendEventKind::MouseUp, wParam, lParam, kButtonRight, 1); return 0;
    case WM_MBUTTONDOWN: PushMouse(w, BackendEventKind::MouseDown, wParam, lParam, kButtonMiddle, 1); return 0;
    case WM_MBUTTONUP: PushMouse(w, BackendEventKind::MouseUp, wParam, lParam, kButtonMiddle, 1); return 0;
    case WM_MOUSEWHEEL: {
      // Wheel positions come in screen coordinates, unlike the button messages.
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(hwnd, &p);
      // Deltas accumulate until a whole notch is reached. With a notch of 120, deltas of 40, 40
      // and 40 leave rests of 40 and 80, then give 1 notch and a rest of 0. The division truncates
      // toward zero, so -150 gives -1 notch with -30 left over.
      w->wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
      e.notches = w->wheelRest / kWheelNotch;
      w->wheelRest -= e.notches * kWheelNotch;
      if (e.notches == 0) return 0;
      e.x = p.x;
      e.y = p.y;
      // The key-state word holds the MK_ flags that HeldButtons reads.
      e.buttons = HeldButtons(GET_KEYSTATE_WPARAM(wParam));
      e.modifiers = HeldModifiers();
      Push(w, BackendEventKind::Wheel, e);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      PushKey(w, BackendEventKind::KeyDown, wParam, lParam);
      if (msg == WM_SYSKEYDOWN) break;  // Alt+F4 and the system menu keep working
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      PushKey(w, BackendEventKind::KeyUp, wParam, lParam);
      if (msg == WM_SYSKEYUP) break;
      return 0;
    case WM_CHAR:
      // WM_CHAR is produced by TranslateMessage in Pump; with the W functions, wParam is a UTF-16
      // unit.
      PushChar(w, char16_t(wParam));
      return 0;
    // Returning without DefWindowProc keeps the system's composition window from opening.
    case WM_IME_STARTCOMPOSITION:
      return 0;
    case WM_IME_COMPOSITION:
      if (HandleComposition(w, lParam)) return 0;
      break;
    case WM_IME_ENDCOMPOSITION:
      // An empty Composition tells the core to clear whatever composition it is showing.
      Push(w, BackendEventKind::Composition);
      return 0;
    case WM_SETCURSOR:
      // Only the client area takes the library's cursor. Caption and resize areas fall through, so
      // DefWindowProc shows the sizing arrows.
      if (LOWORD(lParam) == HTCLIENT && State().cursor != nullptr) {
        SetCursor(State().cursor);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Direct2D makes its device and pipeline on the first drawing, which under
// wine takes most of a second; done here, before any window exists, the
// window shows its first frame as soon as it is mapped.
void WarmUpDrawing() {
  // The small surface is drawn once and thrown away; only the side effect of creating the device
  // and pipeline is wanted.
  D2DSurface surface;
  if (!CreateSurface(8, 8, &surface)) return;
  surface.target->BeginDraw();
  surface.target->Clear(D2D1::ColorF(1, 1, 1, 1));
  if (ID2D1SolidColorBrush* brush = SolidBrush(&surface, 0xFF000000))
    surface.target->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(1, 1, 7, 7), 2, 2), brush);
  surface.target->EndDraw();
}

// Does nothing once registered. ERROR_CLASS_ALREADY_EXISTS is tolerated, so if a factory was
// missing on an earlier attempt, a retry can pass the registration step again.
bool Init() {
  WindowState& state = State();
  if (state.registered) return true;
  // One library pixel is one screen pixel on every display.
  SetProcessDPIAware();
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof(cls);
  cls.style = CS_DBLCLKS;
  cls.lpfnWndProc = WindowProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.lpszClassName = kWindowClass;
  if (RegisterClassExW(&cls) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    state.lastError = "the window class could not be registered";
    return false;
  }
  if (D2DFactory() == nullptr || WicFactory() == nullptr || DWriteFactory() == nullptr) {
    state.lastError = "Direct2D, DirectWrite or WIC is missing";
    return false;
  }
  state.registered = true;
  state.cursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  WarmUpDrawing();
  return true;
}

// Drops the queued events, unregisters the class and ends the session.
void Quit() {
  WindowState& state = State();
  state.queue.clear();
  if (state.registered) UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
  state.registered = false;
  EndSession();
}

const char* LastError() { return State().lastError.c_str(); }

// Milliseconds since boot, as a 64-bit count that does not wrap around.
uint64_t Ticks() { return GetTickCount64(); }

// The title is copied into a u16string so it gets a terminator; a null title or a non-positive
// length gives an empty one. On failure it returns null and sets lastError.
BackendWindow* WindowCreate(const char16_t* title, int32_t titleLength, int32_t x, int32_t y,
                            int32_t width, int32_t height, BackendHitTest hitTest, void* owner) {
  auto* w = new BackendWindow;
  w->hitTest = hitTest;
  w->owner = owner;
  const std::u16string name = title != nullptr && titleLength > 0
                                  ? std::u16string(title, size_t(titleLength))
                                  : std::u16string();
  // A popup with a sizing frame and the system's minimise and maximise: the
  // frame itself is taken away in WM_NCCALCSIZE, so the window is all client.
  const DWORD style = WS_POPUP | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU;
  // The final argument becomes lpCreateParams, which WM_NCCREATE stores.
  if (CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, reinterpret_cast<const wchar_t*>(name.c_str()),
                      style, x, y, width, height, nullptr, nullptr, GetModuleHandleW(nullptr),
                      w) == nullptr) {
    State().lastError = "the window could not be made";
    delete w;
    return nullptr;
  }
  // Recompute the frame now that WM_NCCALCSIZE takes it away.
  SetWindowPos(w->hwnd, nullptr, 0, 0, width, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  State().windows.push_back(w);
  return w;
}

// The mouse window and list entry are cleared, and the record is detached before DestroyWindow, so
// messages sent during destruction go to DefWindowProc instead of pushing events for a freed
// record.
void WindowDestroy(BackendWindow* w) {
  if (w == nullptr) return;
  WindowState& state = State();
  if (state.mouseWindow == w) state.mouseWindow = nullptr;
  std::erase(state.windows, w);
  SetWindowLongPtrW(w->hwnd, GWLP_USERDATA, 0);
  DestroyWindow(w->hwnd);
  // Events of a window that is gone must not reach the core.
  std::erase_if(state.queue, [w](const QueuedEvent& q) { return q.event.window == w; });
  delete w;
}

// Show also brings the window to the foreground; the other choices only change its show state.
void WindowShow(BackendWindow* w, BackendShow how) {
  if (w == nullptr) return;
  switch (how) {
    case BackendShow::Hide: ShowWindow(w->hwnd, SW_HIDE); break;
    case BackendShow::Show: ShowWindow(w->hwnd, SW_SHOW); break;
    case BackendShow::Maximize: ShowWindow(w->hwnd, SW_MAXIMIZE); break;
    case BackendShow::Minimize: ShowWindow(w->hwnd, SW_MINIMIZE); break;
    case BackendShow::Restore: ShowWindow(w->hwnd, SW_RESTORE); break;
  }
  if (how == BackendShow::Show) SetForegroundWindow(w->hwnd);
}

void WindowSetResizable(BackendWindow* w, bool resizable, int32_t minWidth, int32_t minHeight) {
  if (w == nullptr) return;
  w->resizable = resizable;
  // When not resizable, both floors are zero, which leaves only the system minimum.
  w->minWidth = resizable ? minWidth : 0;
  w->minHeight = resizable ? minHeight : 0;
}

// Records the surface for later WM_PAINT use, flushes it, then copies each rectangle to the
// window. A rect of x 10, y 20, width 30, height 40 becomes RECT {10, 20, 40, 60}. With count 0 it
// only records and flushes.
void WindowPresent(BackendWindow* w, BackendSurface* backBuffer, const BackendRect* rects,
                   int32_t count) {
  if (w == nullptr || backBuffer == nullptr) return;
  w->lastPresented = backBuffer;
  SurfaceFlush(backBuffer);
  HDC dc = GetDC(w->hwnd);
  if (dc == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    const RECT area{rects[i].x, rects[i].y, rects[i].x + rects[i].width,
                    rects[i].y + rects[i].height};
    PresentSurface(backBuffer->d2d, dc, area);
  }
  ReleaseDC(w->hwnd, dc);
}

// Dispatches what the thread has pending; false when the application was
// asked to quit.
bool Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Quit carries no window; messages still pending stay in the thread's queue.
      Push(nullptr, BackendEventKind::Quit);
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

// A timeout of 0 polls, a negative one waits indefinitely and a positive one waits up to that many
// milliseconds. Events already queued are handed out before any new messages are pumped.
bool WaitEvent(BackendEvent* event, int32_t timeoutMs) {
  WindowState& state = State();
  if (state.queue.empty()) {
    Pump();
    if (state.queue.empty() && timeoutMs != 0) {
      const DWORD wait = timeoutMs < 0 ? INFINITE : DWORD(timeoutMs);
      const uint64_t until = GetTickCount64() + (timeoutMs < 0 ? 0 : uint64_t(timeoutMs));
      // Messages that only the system handles (or that make no event) must
      // not end the wait early.
      while (state.queue.empty()) {
        DWORD left = wait;
        if (timeoutMs >= 0) {
          const uint64_t now = GetTickCount64();
          if (now >= until) break;
          // For example, with a 100 ms timeout and 30 ms elapsed, the wait goes on for 70 ms.
          left = DWORD(until - now);
        }
        // MWMO_INPUTAVAILABLE makes the wait return for input that is already queued, even if an
        // earlier peek has seen it.
        if (MsgWaitForMultipleObjectsEx(0, nullptr, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
            WAIT_TIMEOUT)
          break;
        Pump();
      }
    }
  }
  // False only when the wait ran out with nothing queued.
  if (state.queue.empty()) return false;
  QueuedEvent next = std::move(state.queue.front());
  state.queue.pop_front();
  state.currentText = std::move(next.text);
  *event = next.event;
  // Empty text is handed out as a null pointer with length 0.
  event->text = state.currentText.empty() ? nullptr : state.currentText.c_str();
  event->textLength = int32_t(state.currentText.size());
  return true;
}

// Capture goes to the window of the last press; with no such window, a capture request does
// nothing.
void CaptureMouse(bool capture) {
  BackendWindow* w = State().mouseWindow;
  if (capture && w != nullptr) SetCapture(w->hwnd);
  if (!capture) ReleaseCapture();
}

// Only IBeam has its own shape; every other value gives the arrow. The shape is stored for
// WM_SETCURSOR and also applied at once.
void SetCursorShape(BackendCursor cursor) {
  LPCWSTR id = reinterpret_cast<LPCWSTR>(IDC_ARROW);
  if (cursor == BackendCursor::IBeam) id = reinterpret_cast<LPCWSTR>(IDC_IBEAM);
  State().cursor = LoadCursorW(nullptr, id);
  ::SetCursor(State().cursor);
}

uint32_t KeyModifiers() { return HeldModifiers(); }

void StartTextInput(BackendWindow* w) {
  if (w == nullptr) return;
  // The window keeps the IME context it was given; make sure it has one.
  ImmAssociateContextEx(w->hwnd, nullptr, IACE_DEFAULT);
}

// The composition window is anchored at the caret's top-left corner. The candidate list is placed
// just below the caret and told to stay clear of the caret's rectangle. A width of at least 1
// keeps that rectangle non-empty: a caret at x 100, y 10, width 0, height 20 gives the point (100,
// 30) and the area {100, 10, 101, 30}.
void SetTextInputRect(BackendWindow* w, const BackendRect& caret) {
  if (w == nullptr) return;
  HIMC context = ImmGetContext(w->hwnd);
  if (context == nullptr) return;
  COMPOSITIONFORM composition{};
  composition.dwStyle = CFS_POINT;
  composition.ptCurrentPos = POINT{caret.x, caret.y};
  ImmSetCompositionWindow(context, &composition);
  CANDIDATEFORM candidate{};
  candidate.dwIndex = 0;
  candidate.dwStyle = CFS_EXCLUDE;
  candidate.ptCurrentPos = POINT{caret.x, caret.y + caret.height};
  candidate.rcArea = RECT{caret.x, caret.y, caret.x + std::max(caret.width, 1),
                          caret.y + caret.height};
  ImmSetCandidateWindow(context, &candidate);
  ImmReleaseContext(w->hwnd, context);
}

// Rejects a null text or a negative length. It allocates length+1 units of movable memory and
// copies the text plus a terminating zero; length 0 puts an empty string on the clipboard.
bool ClipboardSet(const char16_t* text, int32_t length) {
  if (text == nullptr || length < 0) return false;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (size_t(length) + 1) * sizeof(char16_t));
  if (memory == nullptr) return false;
  auto* units = static_cast<char16_t*>(GlobalLock(memory));
  std::copy(text, text + length, units);
  units[length] = 0;
  GlobalUnlock(memory);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!set) GlobalFree(memory);  // the clipboard owns it only once set
  return set;
}

// Always returns the full length, whatever the capacity, so a caller can ask with a null buffer
// first. It copies at most capacity units and adds no terminator. The scan stops at the first zero
// or at the end of the block.
int32_t ClipboardGet(char16_t* buffer, int32_t capacity) {
  if (!OpenClipboard(nullptr)) return 0;
  int32_t length = 0;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
      const size_t bytes = GlobalSize(data) / sizeof(char16_t);
      size_t n = 0;
      while (n < bytes && units[n] != 0) ++n;
      // Lengths beyond the int32_t range are capped at its maximum.
      length = int32_t(std::min<size_t>(n, 0x7FFFFFFF));
      if (buffer != nullptr && capacity > 0)
        std::copy(units, units + std::min(length, capacity), buffer);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return length;
}

}  // namespace

// Fills the window, event, cursor, IME and clipboard entries of the backend's operation table with
// this file's functions.
void FillWindowOps(BackendOps* ops) {
  ops->Init = Init;
  ops->Quit = Quit;
  ops->LastError = LastError;
  ops->Ticks = Ticks;
  ops->WindowCreate = WindowCreate;
  ops->WindowDestroy = WindowDestroy;
  ops->WindowShow = WindowShow;
  ops->WindowSetResizable = WindowSetResizable;
  ops->WindowPresent = WindowPresent;
  ops->WaitEvent = WaitEvent;
  ops->CaptureMouse = CaptureMouse;
  ops->SetCursor = SetCursorShape;
  ops->KeyModifiers = KeyModifiers;
  ops->StartTextInput = StartTextInput;
  ops->SetTextInputRect = SetTextInputRect;
  ops->ClipboardSet = ClipboardSet;
  ops->ClipboardGet = ClipboardGet;
}

}  // namespace win32
}  // namespace exdui
