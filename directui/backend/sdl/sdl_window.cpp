// SDL2 windows and input. Each SDL event becomes one BackendEvent here; what
// it means to the objects is the core's business.
#include "directui/backend/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "directui/backend/sdl/cairo_canvas.h"
#include "directui/core/keys.h"
#include "directui/core/utf.h"

namespace exdui {

// One record per window made by SdlWindowCreate: the SDL window, its SDL id kept so events can be
// matched to it, and the hit-test callback with the owner pointer passed back to it. SDL holds a
// pointer to this record as hit-test data, so it must outlive the SDL window.
struct BackendWindow {
  SDL_Window* sdl = nullptr;
  uint32_t id = 0;
  BackendHitTest hitTest = nullptr;
  void* owner = nullptr;
};

// The library numbers keys and modifiers as SDL does, so SDL's pass through.
static_assert(EXVK_BACKSPACE == int32_t{SDLK_BACKSPACE} && EXVK_RETURN == int32_t{SDLK_RETURN} &&
              EXVK_DELETE == int32_t{SDLK_DELETE} && EXVK_A == int32_t{SDLK_a} &&
              EXVK_M == int32_t{SDLK_m} && EXVK_INSERT == int32_t{SDLK_INSERT} &&
              EXVK_HOME == int32_t{SDLK_HOME} && EXVK_END == int32_t{SDLK_END} &&
              EXVK_LEFT == int32_t{SDLK_LEFT} && EXVK_RIGHT == int32_t{SDLK_RIGHT} &&
              EXVK_RETURN2 == int32_t{SDLK_RETURN2} && EXVK_KP_ENTER == int32_t{SDLK_KP_ENTER});
// SdlKeyModifiers and Translate hand SDL's modifier bits on unchanged, so these masks must stay
// equal to SDL's.
static_assert(uint32_t{kModShift} == uint32_t{KMOD_SHIFT} &&
              uint32_t{kModCtrl} == uint32_t{KMOD_CTRL} && uint32_t{kModAlt} == uint32_t{KMOD_ALT} &&
              uint32_t{kModGui} == uint32_t{KMOD_GUI});

namespace {

// Every window made and not destroyed, to find the record of an event.
std::vector<BackendWindow*>& Windows() {
  // Built on first use; SdlWindowCreate appends to it and SdlWindowDestroy erases from it.
  static std::vector<BackendWindow*> windows;
  return windows;
}

// Linear search by SDL id; null when no window has that id, for example an event still queued for
// a window already destroyed.
BackendWindow* WindowOfId(uint32_t id) {
  for (BackendWindow* w : Windows())
    if (w->id == id) return w;
  return nullptr;
}

// SDL calls this with the record registered in SdlWindowCreate and a point in window coordinates.
// The owner's answer is turned into SDL's areas: Caption becomes draggable, so SDL moves the
// borderless window, and each resize area becomes the matching edge or corner.
SDL_HitTestResult HitTestCallback(SDL_Window*, const SDL_Point* area, void* data) {
  auto* w = static_cast<BackendWindow*>(data);
  if (w->hitTest == nullptr) return SDL_HITTEST_NORMAL;
  switch (w->hitTest(w->owner, area->x, area->y)) {
    case BackendHitArea::Caption: return SDL_HITTEST_DRAGGABLE;
    case BackendHitArea::ResizeTopLeft: return SDL_HITTEST_RESIZE_TOPLEFT;
    case BackendHitArea::ResizeTop: return SDL_HITTEST_RESIZE_TOP;
    case BackendHitArea::ResizeTopRight: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case BackendHitArea::ResizeRight: return SDL_HITTEST_RESIZE_RIGHT;
    case BackendHitArea::ResizeBottomRight: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    case BackendHitArea::ResizeBottom: return SDL_HITTEST_RESIZE_BOTTOM;
    case BackendHitArea::ResizeBottomLeft: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case BackendHitArea::ResizeLeft: return SDL_HITTEST_RESIZE_LEFT;
    case BackendHitArea::Client: break;
  }
  // Client, and no callback at all, leave the point to SDL as ordinary mouse input.
  return SDL_HITTEST_NORMAL;
}

// Only the left, middle and right buttons are kept; for example, an SDL mask with left and right
// gives kHeldLeft | kHeldRight.
uint32_t HeldButtons(uint32_t sdlMask) {
  uint32_t held = 0;
  if (sdlMask & SDL_BUTTON_LMASK) held |= kHeldLeft;
  if (sdlMask & SDL_BUTTON_MMASK) held |= kHeldMiddle;
  if (sdlMask & SDL_BUTTON_RMASK) held |= kHeldRight;
  return held;
}

// Buttons other than left, middle and right become 0.
uint8_t ButtonOf(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return kButtonLeft;
    case SDL_BUTTON_MIDDLE: return kButtonMiddle;
    case SDL_BUTTON_RIGHT: return kButtonRight;
    default: return 0;
  }
}

// The text of the last Text or Composition event, kept until the next one.
std::u16string& EventText() {
  // An event's text pointer points into this string, so it is valid only until the next Text or
  // Composition event is translated.
  static std::u16string text;
  return text;
}

// The length is the size of the converted UTF-16 string, not the size of SDL's UTF-8 text.
void SetText(BackendEvent* event, const char* utf8) {
  EventText() = Utf8ToUtf16(utf8);
  event->text = EventText().data();
  event->textLength = static_cast<int32_t>(EventText().size());
}

// Window events for a window not in the list, and event kinds not listed here, return false, so
// SdlWaitEvent skips them.
bool FromWindowEvent(const SDL_WindowEvent& e, BackendEvent* out) {
  out->window = WindowOfId(e.windowID);
  if (out->window == nullptr) return false;
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      out->kind = BackendEventKind::Resized;
      out->width = e.data1;
      out->height = e.data2;
      return true;
    case SDL_WINDOWEVENT_EXPOSED: out->kind = BackendEventKind::Exposed; return true;
    case SDL_WINDOWEVENT_CLOSE: out->kind = BackendEventKind::CloseRequested; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out->kind = BackendEventKind::FocusGained; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: out->kind = BackendEventKind::FocusLost; return true;
    case SDL_WINDOWEVENT_LEAVE: out->kind = BackendEventKind::MouseLeave; return true;
    case SDL_WINDOWEVENT_MAXIMIZED: out->kind = BackendEventKind::Maximized; return true;
    case SDL_WINDOWEVENT_RESTORED: out->kind = BackendEventKind::Restored; return true;
    case SDL_WINDOWEVENT_HIT_TEST: out->kind = BackendEventKind::CaptionPressed; return true;
    default: return false;
  }
}

// False for SDL events the library does not use.
bool Translate(const SDL_Event& e, BackendEvent* out) {
  *out = BackendEvent{};
  // The record was cleared above, so fields a kind does not set stay zero. Key and text events are
  // kept even when no known window matches, while mouse events need one.
  switch (e.type) {
    case SDL_QUIT:
      out->kind = BackendEventKind::Quit;
      return true;
    case SDL_WINDOWEVENT:
      return FromWindowEvent(e.window, out);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out->kind = e.type == SDL_KEYDOWN ? BackendEventKind::KeyDown : BackendEventKind::KeyUp;
      out->window = WindowOfId(e.key.windowID);
      out->key = e.key.keysym.sym;
      out->scancode = e.key.keysym.scancode;
      out->modifiers = e.key.keysym.mod;
      out->repeat = e.key.repeat != 0;
      return true;
    case SDL_TEXTINPUT:
      out->kind = BackendEventKind::Text;
      out->window = WindowOfId(e.text.windowID);
      SetText(out, e.text.text);
      return true;
    case SDL_TEXTEDITING: {
      out->kind = BackendEventKind::Composition;
      out->window = WindowOfId(e.edit.windowID);
      SetText(out, e.edit.text);
      // SDL counts the cursor and selection in code points.
      const std::u16string_view text = EventText();
      // A negative start or length from SDL is clamped to 0. The selection is counted over the
      // text after the cursor, so its code points follow on from the cursor's position.
      const size_t cursor = UnitsOfCodePoints(text, static_cast<size_t>(std::max(e.edit.start, 0)));
      out->cursor = static_cast<int32_t>(cursor);
      out->selectionLength = static_cast<int32_t>(
          UnitsOfCodePoints(text.substr(cursor), static_cast<size_t>(std::max(e.edit.length, 0))));
      return true;
    }
    case SDL_MOUSEMOTION:
      out->kind = BackendEventKind::MouseMove;
      out->window = WindowOfId(e.motion.windowID);
      out->x = e.motion.x;
      out->y = e.motion.y;
      out->buttons = HeldButtons(e.motion.state);
      return out->window != nullptr;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      out->kind = down ? BackendEventKind::MouseDown : BackendEventKind::MouseUp;
      out->window = WindowOfId(e.button.windowID);
      out->x = e.button.x;
      out->y = e.button.y;
      out->button = ButtonOf(e.button.button);
      out->clicks = e.button.clicks;
      // The current mouse state can differ from the state when the event was queued, so the
      // changed button is added on a press and removed on a release. For example, with left held
      // and right pressed, buttons is kHeldLeft | kHeldRight.
      const uint32_t held = SDL_GetMouseState(nullptr, nullptr);
      out->buttons = HeldButtons(down ? held | SDL_BUTTON(e.button.button)
                                      : held & ~SDL_BUTTON(e.button.button));
      return out->window != nullptr;
    }
    case SDL_MOUSEWHEEL:
      out->kind = BackendEventKind::Wheel;
      out->window = WindowOfId(e.wheel.windowID);
      out->x = e.wheel.mouseX;
      out->y = e.wheel.mouseY;
      // With a flipped direction, the sign is reversed, so y = 1 becomes -1 notches; scrolling the
      // same way then gives the same sign.
      out->notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      return out->window != nullptr;
    default:
      return false;
  }
}

// Cursors indexed by SDL's system cursor id. SdlSetCursor creates them on first use and
// SdlReleaseCursors frees them.
SDL_Cursor* g_cursors[SDL_NUM_SYSTEM_CURSORS] = {};

}  // namespace

BackendWindow* SdlWindowCreate(const char16_t* title, int32_t titleLength, int32_t x, int32_t y,
                               int32_t width, int32_t height, BackendHitTest hitTest, void* owner) {
  std::string utf8;
  // A null or empty title leaves the string empty, so the window gets an empty title.
  if (title != nullptr && titleLength > 0)
    utf8 = Utf16ToUtf8(std::u16string_view(title, static_cast<size_t>(titleLength)));
  // The library draws the whole window, its frame included.
  SDL_Window* sdl = SDL_CreateWindow(utf8.c_str(), x, y, width, height,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (sdl == nullptr) return nullptr;
  // The id is read now so that WindowOfId can match later events to this record.
  auto* w = new BackendWindow{sdl, SDL_GetWindowID(sdl), hitTest, owner};
  SDL_SetWindowHitTest(sdl, HitTestCallback, w);
  Windows().push_back(w);
  return w;
}

// The record leaves the list first, so no later lookup finds it. The SDL window, whose hit test
// points at the record, is destroyed before the record is deleted.
void SdlWindowDestroy(BackendWindow* window) {
  if (window == nullptr) return;
  std::erase(Windows(), window);
  SDL_DestroyWindow(window->sdl);
  delete window;
}

void SdlWindowShow(BackendWindow* window, BackendShow how) {
  if (window == nullptr) return;
  switch (how) {
    case BackendShow::Hide: SDL_HideWindow(window->sdl); break;
    case BackendShow::Show: SDL_ShowWindow(window->sdl); break;
    case BackendShow::Maximize: SDL_MaximizeWindow(window->sdl); break;
    case BackendShow::Minimize: SDL_MinimizeWindow(window->sdl); break;
    case BackendShow::Restore: SDL_RestoreWindow(window->sdl); break;
  }
}

void SdlWindowSetResizable(BackendWindow* window, bool resizable, int32_t minWidth,
                           int32_t minHeight) {
  if (window == nullptr) return;
  SDL_SetWindowResizable(window->sdl, resizable ? SDL_TRUE : SDL_FALSE);
  // The minimum size is set only when turning resizing on; turning it off leaves the earlier
  // minimum in place.
  if (resizable) SDL_SetWindowMinimumSize(window->sdl, minWidth, minHeight);
}

void SdlWindowPresent(BackendWindow* window, BackendSurface* backBuffer, const BackendRect* rects,
                      int32_t count) {
  if (window == nullptr || backBuffer == nullptr || count <= 0) return;
  SDL_Surface* screen = SDL_GetWindowSurface(window->sdl);
  if (screen == nullptr) return;
  int32_t width = 0, height = 0, stride = 0;
  const uint32_t* pixels = CairoSurfacePixels(backBuffer, &width, &height, &stride);
  // Cairo's ARGB32 is SDL's ARGB8888: the same 32-bit words, native order.
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(pixels), width, height, 32, stride, SDL_PIXELFORMAT_ARGB8888);
  if (view == nullptr) return;
  // No blending: the back buffer's pixels replace the screen's rather than being composited over
  // them.
  SDL_SetSurfaceBlendMode(view, SDL_BLENDMODE_NONE);
  std::vector<SDL_Rect> sent;
  for (int32_t i = 0; i < count; ++i) {
    const BackendRect& r = rects[i];
    // Each rectangle is cut at the screen's right and bottom edges. For example, on an
    // 800-pixel-wide screen, x = 700 with width 200 gives w = 100, and a rectangle starting at or
    // past an edge is skipped.
    SDL_Rect src{r.x, r.y, std::min(r.width, screen->w - r.x), std::min(r.height, screen->h - r.y)};
    if (src.w <= 0 || src.h <= 0) continue;
    SDL_Rect dst = src;
    SDL_BlitSurface(view, &src, screen, &dst);
    sent.push_back(src);
  }
  SDL_FreeSurface(view);
  // Only the rectangles actually copied are updated; when none were copied, the window is not
  // updated.
  if (!sent.empty())
    SDL_UpdateWindowSurfaceRects(window->sdl, sent.data(), static_cast<int>(sent.size()));
}

// A negative timeout waits without limit. Otherwise the time left shrinks as skipped events
// arrive: with timeoutMs 100 and 30 ms spent on skipped events, the next wait is at most 70 ms.
// Once no time is left, one non-blocking poll decides.
bool SdlWaitEvent(BackendEvent* event, int32_t timeoutMs) {
  SDL_Event e;
  // Events the library does not use are skipped without ending the wait.
  const uint64_t start = SDL_GetTicks64();
  for (;;) {
    int got;
    if (timeoutMs < 0) {
      got = SDL_WaitEvent(&e);
    } else {
      const uint64_t spent = SDL_GetTicks64() - start;
      const int left = spent >= uint64_t(timeoutMs) ? 0 : timeoutMs - static_cast<int>(spent);
      got = left == 0 ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, left);
    }
    // Nothing arrived in time, or SDL reported a failure.
    if (got == 0) return false;
    if (Translate(e, event)) return true;
  }
}

void SdlCaptureMouse(bool capture) { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

void SdlSetCursor(BackendCursor cursor) {
  // Only IBeam has its own shape; every other cursor shows the arrow.
  const SDL_SystemCursor id =
      cursor == BackendCursor::IBeam ? SDL_SYSTEM_CURSOR_IBEAM : SDL_SYSTEM_CURSOR_ARROW;
  if (g_cursors[id] == nullptr) g_cursors[id] = SDL_CreateSystemCursor(id);
  // If creation fails, the cursor on screen stays as it was, and the next call tries to create it
  // again.
  if (g_cursors[id] != nullptr) SDL_SetCursor(g_cursors[id]);
}

void SdlReleaseCursors() {
  for (SDL_Cursor*& c : g_cursors) {
    if (c != nullptr) SDL_FreeCursor(c);
    // Reset to null so that a later SdlSetCursor creates the cursor again.
    c = nullptr;
  }
}

uint32_t SdlKeyModifiers() { return SDL_GetModState(); }

// SDL2's text input calls take no window, so the window arguments here and below are ignored.
void SdlStartTextInput(BackendWindow*) { SDL_StartTextInput(); }

void SdlSetTextInputRect(BackendWindow*, const BackendRect& caret) {
  SDL_Rect r{caret.x, caret.y, caret.width, caret.height};
  SDL_SetTextInputRect(&r);
}

// 0 for a null window.
uint32_t SdlWindowId(const BackendWindow* window) { return window != nullptr ? window->id : 0; }

bool SdlClipboardSet(const char16_t* text, int32_t length) {
  // The length is in UTF-16 units; a negative length is refused. SDL returns 0 on success.
  if (text == nullptr || length < 0) return false;
  const std::string utf8 = Utf16ToUtf8(std::u16string_view(text, static_cast<size_t>(length)));
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}

// Returns the clipboard's whole length in UTF-16 units, capped at INT32_MAX, even when that
// exceeds the capacity. It copies at most capacity units and writes no terminator. For example,
// "hello" with capacity 3 copies "hel" and returns 5, and a null buffer just asks for the length.
int32_t SdlClipboardGet(char16_t* buffer, int32_t capacity) {
  if (!SDL_HasClipboardText()) return 0;
  char* utf8 = SDL_GetClipboardText();
  // An empty or unreadable clipboard gives 0.
  if (utf8 == nullptr) return 0;
  const std::u16string text = Utf8ToUtf16(utf8);
  SDL_free(utf8);
  if (buffer != nullptr && capacity > 0)
    std::copy_n(text.begin(), std::min<size_t>(text.size(), size_t(capacity)), buffer);
  return static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
}

}  // namespace exdui
