// SDL input turned into the library's messages, in this one place, and
// routed: keys and text to the focused object, the mouse to the object under
// it (or to the one holding the capture), the wheel to the nearest scroll bar.
#include <algorithm>

#include "directui/core/utf.h"
#include "directui/core/window.h"

namespace exdui {
namespace {

// Two presses on the caption closer together than this, in SDL_GetTicks milliseconds, toggle
// maximise.
constexpr uint32_t kDoubleClickMs = 400;

struct Hit {
  // Stays null when the point lies only on the root or outside the window.
  Object* obj = nullptr;
  bool onBar = false;  // on obj's scroll bar
  int32_t ox = 0, oy = 0;  // obj's origin in window coordinates
};

// True when (x, y) lies in o's visible part; then *hit names the topmost
// object there. A scroll bar lies over its own object's children.
bool HitNode(Object* o, int32_t ox, int32_t oy, const RECT& clip, int32_t x, int32_t y, Hit* hit) {
  // The root is never tested for visibility and never recorded as the hit, so the bare window
  // background gives a null object.
  const bool isRoot = o->parent == nullptr;
  if (!isRoot && (o->style & EXOS_VISIBLE) == 0) return false;
  // The object's visible part is its bounds cut by its parent's visible part. This part is passed
  // on as the clip for its children.
  const RECT r{std::max(clip.left, ox), std::max(clip.top, oy),
               std::min<int32_t>(clip.right, ox + o->width),
               std::min<int32_t>(clip.bottom, oy + o->height)};
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
  if (!isRoot) *hit = Hit{o, false, ox, oy};
  RECT track;
  // Only the horizontal position is compared, against the track's left edge in object coordinates.
  // Anything to the right of that edge belongs to the bar.
  if (!isRoot && VScrollTrackRect(o, &track) && x - ox >= track.left) {
    hit->onBar = true;
    return true;
  }
  // Children are walked from last to first, so of two overlapping siblings the later one wins.
  for (size_t i = o->children.size(); i-- > 0;) {
    Object* child = o->children[i];
    if (HitNode(child, ox + child->x, oy + child->y, r, x, y, hit)) return true;
  }
  // The point lies in this object even when no child took it. Returning true stops the parent from
  // trying this object's earlier siblings.
  return true;
}

Hit HitAt(Window* w, int32_t x, int32_t y) {
  Hit hit;
  HitNode(&w->root, 0, 0, RECT{0, 0, w->width, w->height}, x, y, &hit);
  return hit;
}

uint32_t MouseFlags(uint32_t buttons) {
  // Button bits come from the mask passed in. Shift and Ctrl are read from SDL's current modifier
  // state, not from the event.
  uint32_t flags = 0;
  if (buttons & SDL_BUTTON_LMASK) flags |= EXMK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) flags |= EXMK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) flags |= EXMK_MBUTTON;
  const SDL_Keymod mod = SDL_GetModState();
  if (mod & KMOD_SHIFT) flags |= EXMK_SHIFT;
  if (mod & KMOD_CTRL) flags |= EXMK_CONTROL;
  return flags;
}

void SendMouse(Object* obj, int32_t msg, int32_t x, int32_t y, uint32_t buttons) {
  int32_t ox, oy;
  // Window coordinates become the object's own, e.g. a point (120, 40) over an object at origin
  // (100, 30) arrives as (20, 10).
  ObjectOrigin(obj, &ox, &oy);
  SendObjectMessage(obj, msg, MouseFlags(buttons), PackPoint(x - ox, y - oy));
}

// Cursors are created on first use, one per system cursor id, and live until ReleaseCursors.
SDL_Cursor* g_cursors[SDL_NUM_SYSTEM_CURSORS] = {};

SDL_Cursor* CursorFor(SDL_SystemCursor id) {
  SDL_Cursor** cursors = g_cursors;
  if (id < 0 || id >= SDL_NUM_SYSTEM_CURSORS) return nullptr;
  // A failed creation leaves the slot null, so the next call tries again.
  if (cursors[id] == nullptr) cursors[id] = SDL_CreateSystemCursor(id);
  return cursors[id];
}

void SetHover(Window* w, Object* now) {
  if (w->hover == now) return;
  Object* old = w->hover;
  // The new hover is stored before any message is sent. If the leave handler changes it, the check
  // below withholds the hover message from an object that is no longer hovered.
  w->hover = now;
  if (old != nullptr) {
    old->state &= ~EXST_HOVER;
    SendObjectMessage(old, EXM_MOUSELEAVE, 0, 0);
  }
  if (now != nullptr && w->hover == now) {
    now->state |= EXST_HOVER;
    SendObjectMessage(now, EXM_MOUSEHOVER, 0, 0);
  }
  const SDL_SystemCursor cursor =
      now != nullptr && now->cls != nullptr ? now->cls->cursor : SDL_SYSTEM_CURSOR_ARROW;
  // The cursor follows the object's class, or is the arrow over empty space. When no cursor can be
  // made, the current one stays.
  if (SDL_Cursor* c = CursorFor(cursor)) SDL_SetCursor(c);
}

void SetBarHover(Window* w, Object* now) {
  if (w->barHover == now) return;
  for (Object* o : {w->barHover, now}) {
    if (o == nullptr) continue;
    // The old object's flag is cleared and the new one's set. Each track is invalidated so the bar
    // repaints in its new state.
    o->vscroll.hover = o == now;
    RECT track;
    if (VScrollTrackRect(o, &track)) InvalidateRect(o, track);
  }
  w->barHover = now;
}

int OnMouseMotion(Window* w, const SDL_MouseMotionEvent& e) {
  const Hit hit = HitAt(w, e.x, e.y);
  // Bar hover is frozen while a thumb is dragged or the mouse is captured, so the bar under the
  // drag keeps its look.
  if (w->scrollTarget == nullptr && w->capture == nullptr) SetBarHover(w, hit.onBar ? hit.obj : nullptr);
  SetHover(w, hit.onBar ? nullptr : hit.obj);
  // During a thumb drag, motion goes only to that bar, in its object's coordinates, and no object
  // gets EXM_MOUSEMOVE.
  if (Object* bar = w->scrollTarget) {
    int32_t ox, oy;
    ObjectOrigin(bar, &ox, &oy);
    VScrollMouseMove(bar, e.x - ox, e.y - oy);
    return 1;
  }
  // A captured object gets every move, even with the pointer outside it. Otherwise the object
  // under the pointer gets it, unless the pointer is on a bar.
  Object* target = w->capture ? w->capture : (hit.onBar ? nullptr : hit.obj);
  if (target == nullptr) return 0;
  SendMouse(target, EXM_MOUSEMOVE, e.x, e.y, e.state);
  return 1;
}

int OnButtonDown(Window* w, const SDL_MouseButtonEvent& e) {
  const Hit hit = HitAt(w, e.x, e.y);
  if (hit.obj == nullptr) return 0;
  // The pressed button is ORed in, so the message's flags always show it held.
  const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr) | SDL_BUTTON(e.button);
  // A right press changes neither focus nor capture.
  if (e.button == SDL_BUTTON_RIGHT) {
    SendMouse(hit.obj, EXM_RBUTTONDOWN, e.x, e.y, buttons);
    return 1;
  }
  if (e.button != SDL_BUTTON_LEFT) return 0;
  // When the bar declines the press, the press falls through and the object itself is pressed.
  if (hit.onBar && VScrollMouseDown(hit.obj, e.x - hit.ox, e.y - hit.oy)) {
    w->scrollTarget = hit.obj;
    // Capturing the mouse lets the drag keep receiving motion and the release outside the window.
    SDL_CaptureMouse(SDL_TRUE);
    return 1;
  }
  Object* obj = hit.obj;
  if (TakesFocus(obj)) SetFocusObject(w, obj);
  w->capture = obj;
  obj->state |= EXST_PRESSED;
  SDL_CaptureMouse(SDL_TRUE);
  // SDL counts clicks in a run, so even counts become double clicks: 2 and 4 give
  // EXM_LBUTTONDBLCLK, and 3 gives EXM_LBUTTONDOWN.
  const bool second = e.clicks >= 2 && e.clicks % 2 == 0;
  SendMouse(obj, second ? EXM_LBUTTONDBLCLK : EXM_LBUTTONDOWN, e.x, e.y, buttons);
  return 1;
}

int OnButtonUp(Window* w, const SDL_MouseButtonEvent& e) {
  // The released button is masked out, so the flags show only the buttons still down.
  const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr) & ~SDL_BUTTON(e.button);
  if (e.button == SDL_BUTTON_RIGHT) {
    // A right release goes to whatever is under the pointer, not to a captured object.
    const Hit hit = HitAt(w, e.x, e.y);
    if (hit.obj == nullptr) return 0;
    SendMouse(hit.obj, EXM_RBUTTONUP, e.x, e.y, buttons);
    return 1;
  }
  if (e.button != SDL_BUTTON_LEFT) return 0;
  SDL_CaptureMouse(SDL_FALSE);
  if (Object* bar = w->scrollTarget) {
    w->scrollTarget = nullptr;
    VScrollMouseUp(bar);
    return 1;
  }
  Object* obj = w->capture;
  if (obj == nullptr) return 0;
  // Capture is cleared before the message, so the handler already sees the mouse as free.
  w->capture = nullptr;
  obj->state &= ~EXST_PRESSED;
  SendMouse(obj, EXM_LBUTTONUP, e.x, e.y, buttons);
  return 1;
}

int OnWheel(Window* w, const SDL_MouseWheelEvent& e) {
  int32_t notches = e.y;
  // Negating the count for flipped devices gives the same sign for the same physical motion.
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  if (notches == 0) return 0;
  const Hit hit = HitAt(w, e.mouseX, e.mouseY);
  // The search walks up from the hit object to the nearest ancestor with a vertical bar. The root
  // is never asked.
  for (Object* o = hit.obj; o != nullptr && o->parent != nullptr; o = o->parent) {
    if (HasVScroll(o)) {
      VScrollWheel(o, notches);
      return 1;
    }
  }
  return 0;
}

int OnKey(Window* w, const SDL_KeyboardEvent& e) {
  Object* focus = w->focus;
  if (focus == nullptr) return 0;
  const SDL_Keycode key = e.keysym.sym;
  const uint16_t mod = e.keysym.mod;
  // The modifier bits fill the low 16 bits, the scancode's low 12 bits fill bits 16 to 27, and bit
  // 30 marks an auto-repeat.
  const intptr_t lParam = static_cast<intptr_t>(
      uint32_t{mod} | ((static_cast<uint32_t>(e.keysym.scancode) & 0xFFF) << 16) |
      (e.repeat ? (1u << 30) : 0u));
  const bool down = e.type == SDL_KEYDOWN;
  SendObjectMessage(focus, down ? EXM_KEYDOWN : EXM_KEYUP, key, lParam);
  // A release returns 1 and a press returns 2. The function returns 0 only when no object has
  // focus.
  if (!down) return 1;
  // Enter gives no text event; it is the character 13, as is Ctrl+M.
  const bool enter = key == SDLK_RETURN || key == SDLK_RETURN2 || key == SDLK_KP_ENTER ||
                     (key == SDLK_m && (mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0);
  // Focus is read again because the key-down handler may have moved or cleared it.
  if (enter && w->focus != nullptr) SendObjectMessage(w->focus, EXM_CHAR, 13, 1);
  return 2;
}

void EndComposition(Window* w) {
  if (!w->composing) return;
  w->composing = false;
  if (Object* focus = w->focus) {
    // An empty composition is sent first so the object drops its pending preedit text before the
    // end message.
    ImeComposition none{u"", 0, 0, 0};
    SendObjectMessage(focus, EXM_IME_COMPOSITION, reinterpret_cast<intptr_t>(&none), 0);
    // The first handler may take focus away. The end message then goes only to a focused object,
    // which may be a different one.
    if (w->focus != nullptr) SendObjectMessage(w->focus, EXM_IME_ENDCOMPOSITION, 0, 0);
  }
}

int OnText(Window* w, const char* utf8) {
  // Committed text replaces any preedit, so the composition is closed first.
  EndComposition(w);
  const std::u16string text = Utf8ToUtf16(utf8);
  int sent = 0;
  // Characters go one UTF-16 unit at a time, so a character outside the BMP arrives as two
  // EXM_CHAR messages. For "a\t" only 'a' is sent.
  for (char16_t unit : text) {
    if (unit < 0x20 || unit == 0x7F) continue;  // control keys are key messages only
    Object* focus = w->focus;
    if (focus == nullptr) break;
    SendObjectMessage(focus, EXM_CHAR, unit, 1);
    ++sent;
  }
  return sent;
}

int OnEditing(Window* w, const SDL_TextEditingEvent& e) {
  const std::u16string text = Utf8ToUtf16(e.text);
  // An empty editing text means the preedit was cancelled or committed.
  if (text.empty()) {
    EndComposition(w);
    return 1;
  }
  Object* focus = w->focus;
  if (focus == nullptr) return 0;
  if (!w->composing) {
    w->composing = true;
    SendObjectMessage(focus, EXM_IME_STARTCOMPOSITION, 0, 0);
    // When the start handler moved focus, the composition is not delivered to the object that just
    // lost it.
    if (w->focus != focus) return 1;
  }
  // SDL gives start and length in code points. Negative values count as 0, and both pass through
  // UnitsOfCodePoints, the length counted from the cursor onward, to get UTF-16 offsets.
  const size_t cursor = UnitsOfCodePoints(text, static_cast<size_t>(std::max(e.start, 0)));
  const size_t selected =
      UnitsOfCodePoints(std::u16string_view(text).substr(cursor), static_cast<size_t>(std::max(e.length, 0)));
  ImeComposition composition{text.data(), static_cast<int32_t>(text.size()),
                             static_cast<int32_t>(cursor), static_cast<int32_t>(selected)};
  SendObjectMessage(focus, EXM_IME_COMPOSITION, reinterpret_cast<intptr_t>(&composition), 0);
  return 1;
}

int OnWindowEvent(Window* w, const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The size message is sent only when the content really resized and the window has a handle.
      // wParam is 2 when maximised and 0 otherwise.
      if (ResizeWindowContent(w, e.data1, e.data2) && w->hExDui != 0)
        SendWindowSize(w, w->maximized ? 2 : 0);
      return 1;
    case SDL_WINDOWEVENT_EXPOSED:
      // A window not yet shown is not painted on exposure.
      if (w->shown) {
        PaintDirty(w);
        PresentEverything(w);
      }
      return 1;
    case SDL_WINDOWEVENT_CLOSE:
      CloseWindow(w);
      return 1;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      w->hasKeyboard = true;
      // Text input is started so that SDL_TEXTINPUT and SDL_TEXTEDITING events reach this window.
      SDL_StartTextInput();
      if (w->focus != nullptr) SendObjectMessage(w->focus, EXM_SETFOCUS, 0, 0);
      return 1;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      w->hasKeyboard = false;
      EndComposition(w);
      if (w->focus != nullptr) SendObjectMessage(w->focus, EXM_KILLFOCUS, 0, 0);
      return 1;
    case SDL_WINDOWEVENT_LEAVE:
      // Leaving the window clears both kinds of hover, since no motion event will do it.
      SetHover(w, nullptr);
      SetBarHover(w, nullptr);
      return 1;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      w->maximized = e.event == SDL_WINDOWEVENT_MAXIMIZED;
      if (w->caption != nullptr) Invalidate(w->caption);
      return 1;
    case SDL_WINDOWEVENT_HIT_TEST: {
      // Presses on the draggable caption go to the window manager; two in
      // quick succession maximise or restore.
      const uint32_t now = SDL_GetTicks();
      // Both styles are needed. A last press of 0 means none is pending, and unsigned subtraction
      // still gives the right gap when the tick counter wraps.
      if ((w->bindStyle & EXWS_DBLCLKMAXIMIZE) != 0 && (w->bindStyle & EXWS_BUTTON_MAX) != 0 &&
          w->lastCaptionPress != 0 && now - w->lastCaptionPress < kDoubleClickMs) {
        // Resetting the last press keeps a third quick press from toggling again.
        w->lastCaptionPress = 0;
        if (w->maximized)
          SDL_RestoreWindow(w->sdl);
        else
          SDL_MaximizeWindow(w->sdl);
      } else {
        w->lastCaptionPress = now;
      }
      return 1;
    }
    default:
      return 0;
  }
}

Window* KeyboardWindow(uint32_t id) {
  if (Window* w = WindowFromSdlId(id)) return w;
  // Synthetic events may carry no window; the first open one takes them.
  for (Window* w : AllWindows())
    if (!w->closed) return w;
  return nullptr;
}

}  // namespace

void ReleaseCursors() {
  for (SDL_Cursor*& c : g_cursors) {
    if (c != nullptr) SDL_FreeCursor(c);
    // Slots are set back to null so CursorFor can create cursors again later.
    c = nullptr;
  }
}

Object* ObjectAtPoint(Window* w, int32_t x, int32_t y, int32_t* ox, int32_t* oy) {
  // When only the root is hit, the caller gets a null object with origin (0, 0).
  const Hit hit = HitAt(w, x, y);
  *ox = hit.ox;
  *oy = hit.oy;
  return hit.obj;
}

int HandleSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // Quitting closes every window, not only the focused one.
      for (Window* w : AllWindows()) CloseWindow(w);
      return 1;
    case SDL_WINDOWEVENT:
      if (Window* w = WindowFromSdlId(e.window.windowID)) return OnWindowEvent(w, e.window);
      return 0;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (Window* w = KeyboardWindow(e.key.windowID)) return OnKey(w, e.key);
      return 0;
    case SDL_TEXTINPUT:
      if (Window* w = KeyboardWindow(e.text.windowID)) return OnText(w, e.text.text);
      return 0;
    case SDL_TEXTEDITING:
      if (Window* w = KeyboardWindow(e.edit.windowID)) return OnEditing(w, e.edit);
      return 0;
    case SDL_MOUSEMOTION:
      // Mouse events need an exact window match. Keyboard and text events fall back to the first
      // open window.
      if (Window* w = WindowFromSdlId(e.motion.windowID)) return OnMouseMotion(w, e.motion);
      return 0;
    case SDL_MOUSEBUTTONDOWN:
      if (Window* w = WindowFromSdlId(e.button.windowID)) return OnButtonDown(w, e.button);
      return 0;
    case SDL_MOUSEBUTTONUP:
      if (Window* w = WindowFromSdlId(e.button.windowID)) return OnButtonUp(w, e.button);
      return 0;
    case SDL_MOUSEWHEEL:
      if (Window* w = WindowFromSdlId(e.wheel.windowID)) return OnWheel(w, e.wheel);
      return 0;
    default:
      return 0;
  }
}

}  // namespace exdui
