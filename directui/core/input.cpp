// The backend's input events turned into the library's messages, in this one
// place, and routed: keys and text to the focused object, the mouse to the
// object under it (or to the one holding the capture), the wheel to the
// nearest scroll bar.
#include <algorithm>
#include <string>

#include "directui/core/keys.h"
#include "directui/core/utf.h"
#include "directui/core/window.h"

namespace exdui {
namespace {

// Used only for caption presses, which the window manager reports one at a time. Button
// double-clicks come from the event's own click count.
constexpr uint32_t kDoubleClickMs = 400;

// obj stays null when the point lies outside every visible non-root object, for example over the
// bare window.
struct Hit {
  Object* obj = nullptr;
  bool onBar = false;  // on obj's scroll bar
  int32_t ox = 0, oy = 0;  // obj's origin in window coordinates
};

// True when (x, y) lies in o's visible part; then *hit names the topmost
// object there. A scroll bar lies over its own object's children.
bool HitNode(Object* o, int32_t ox, int32_t oy, const RECT& clip, int32_t x, int32_t y, Hit* hit) {
  // The root counts as visible whatever its style and is never reported as the hit itself, so a
  // point over empty window area gives a null obj.
  const bool isRoot = o->parent == nullptr;
  if (!isRoot && (o->style & EXOS_VISIBLE) == 0) return false;
  // Each level clips to its parent's visible part. Example: a parent at ox 10, width 50, under a
  // clip of 0..100 gives r.left 10 and r.right 60, so a child reaching to x 80 is hit only up to x
  // 59.
  const RECT r{std::max<int32_t>(clip.left, ox), std::max<int32_t>(clip.top, oy),
               std::min<int32_t>(clip.right, ox + o->width),
               std::min<int32_t>(clip.bottom, oy + o->height)};
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
  // The hit is overwritten on the way down, so the deepest object containing the point wins.
  if (!isRoot) *hit = Hit{o, false, ox, oy};
  RECT track;
  // The bar column is tested before the children, so a point at or right of the track's left edge
  // goes to the bar even where a child lies under it.
  if (!isRoot && VScrollTrackRect(o, &track) && x - ox >= track.left) {
    hit->onBar = true;
    return true;
  }
  // Children are tried last to first, the last being topmost; the first child that takes the point
  // ends the search.
  for (size_t i = o->children.size(); i-- > 0;) {
    Object* child = o->children[i];
    if (HitNode(child, ox + child->x, oy + child->y, r, x, y, hit)) return true;
  }
  // The point is inside o even when no child took it, so the hit recorded for o stands.
  return true;
}

Hit HitAt(Window* w, int32_t x, int32_t y) {
  Hit hit;
  HitNode(&w->root, 0, 0, RECT{0, 0, w->width, w->height}, x, y, &hit);
  return hit;
}

// Button bits come from the event, while Shift and Ctrl are read from the backend at send time.
uint32_t MouseFlags(uint32_t buttons) {
  uint32_t flags = 0;
  if (buttons & kHeldLeft) flags |= EXMK_LBUTTON;
  if (buttons & kHeldRight) flags |= EXMK_RBUTTON;
  if (buttons & kHeldMiddle) flags |= EXMK_MBUTTON;
  const uint32_t mod = Backend().KeyModifiers();
  if (mod & kModShift) flags |= EXMK_SHIFT;
  if (mod & kModCtrl) flags |= EXMK_CONTROL;
  return flags;
}

// The point goes out in the object's own coordinates. Example: window point (120, 40) with the
// object's origin at (100, 30) arrives as (20, 10).
void SendMouse(Object* obj, int32_t msg, int32_t x, int32_t y, uint32_t buttons) {
  int32_t ox, oy;
  ObjectOrigin(obj, &ox, &oy);
  SendObjectMessage(obj, msg, MouseFlags(buttons), PackPoint(x - ox, y - oy));
}

// w->hover is updated before the leave message, and the new object is flagged only if w->hover is
// still it afterwards. A leave handler that changes hover again therefore does not get an outdated
// hover message.
void SetHover(Window* w, Object* now) {
  if (w->hover == now) return;
  Object* old = w->hover;
  w->hover = now;
  if (old != nullptr) {
    old->state &= ~EXST_HOVER;
    SendObjectMessage(old, EXM_MOUSELEAVE, 0, 0);
  }
  if (now != nullptr && w->hover == now) {
    now->state |= EXST_HOVER;
    SendObjectMessage(now, EXM_MOUSEHOVER, 0, 0);
  }
  Backend().SetCursor(now != nullptr && now->cls != nullptr ? now->cls->cursor
                                                             : BackendCursor::Arrow);
}

// Both the old and the new bar repaint their track, so the hover look moves from one to the other;
// only the new one is flagged.
void SetBarHover(Window* w, Object* now) {
  if (w->barHover == now) return;
  for (Object* o : {w->barHover, now}) {
    if (o == nullptr) continue;
    o->vscroll.hover = o == now;
    RECT track;
    if (VScrollTrackRect(o, &track)) InvalidateRect(o, track);
  }
  w->barHover = now;
}

// While the thumb is dragged or the mouse is captured, the bar hover stays where it was. Moves
// then go to the dragged bar, or else to the capture holder even when the pointer is outside it.
int OnMouseMotion(Window* w, const BackendEvent& e) {
  const Hit hit = HitAt(w, e.x, e.y);
  if (w->scrollTarget == nullptr && w->capture == nullptr) SetBarHover(w, hit.onBar ? hit.obj : nullptr);
  SetHover(w, hit.onBar ? nullptr : hit.obj);
  if (Object* bar = w->scrollTarget) {
    int32_t ox, oy;
    ObjectOrigin(bar, &ox, &oy);
    VScrollMouseMove(bar, e.x - ox, e.y - oy);
    return 1;
  }
  Object* target = w->capture ? w->capture : (hit.onBar ? nullptr : hit.obj);
  if (target == nullptr) return 0;
  SendMouse(target, EXM_MOUSEMOVE, e.x, e.y, e.buttons);
  return 1;
}

// The right button goes to the hit object without focus or capture. A left press on a bar that
// accepts it starts a thumb drag. Any other left press focuses the object if it takes focus,
// captures the mouse and marks it pressed.
int OnButtonDown(Window* w, const BackendEvent& e) {
  const Hit hit = HitAt(w, e.x, e.y);
  if (hit.obj == nullptr) return 0;
  const uint32_t buttons = e.buttons;
  if (e.button == kButtonRight) {
    SendMouse(hit.obj, EXM_RBUTTONDOWN, e.x, e.y, buttons);
    return 1;
  }
  if (e.button != kButtonLeft) return 0;
  if (hit.onBar && VScrollMouseDown(hit.obj, e.x - hit.ox, e.y - hit.oy)) {
    w->scrollTarget = hit.obj;
    Backend().CaptureMouse(true);
    return 1;
  }
  Object* obj = hit.obj;
  if (TakesFocus(obj)) SetFocusObject(w, obj);
  w->capture = obj;
  obj->state |= EXST_PRESSED;
  Backend().CaptureMouse(true);
  // An even click count is a double-click: 2 gives EXM_LBUTTONDBLCLK, 3 a plain down, 4 a
  // double-click again.
  const bool second = e.clicks >= 2 && e.clicks % 2 == 0;
  SendMouse(obj, second ? EXM_LBUTTONDBLCLK : EXM_LBUTTONDOWN, e.x, e.y, buttons);
  return 1;
}

// A right release is hit-tested afresh. A left release ends a thumb drag if one is active;
// otherwise it goes to the capture holder, even if the pointer has left it.
int OnButtonUp(Window* w, const BackendEvent& e) {
  const uint32_t buttons = e.buttons;
  if (e.button == kButtonRight) {
    const Hit hit = HitAt(w, e.x, e.y);
    if (hit.obj == nullptr) return 0;
    SendMouse(hit.obj, EXM_RBUTTONUP, e.x, e.y, buttons);
    return 1;
  }
  if (e.button != kButtonLeft) return 0;
  Backend().CaptureMouse(false);
  if (Object* bar = w->scrollTarget) {
    w->scrollTarget = nullptr;
    VScrollMouseUp(bar);
    return 1;
  }
  Object* obj = w->capture;
  if (obj == nullptr) return 0;
  w->capture = nullptr;
  obj->state &= ~EXST_PRESSED;
  SendMouse(obj, EXM_LBUTTONUP, e.x, e.y, buttons);
  return 1;
}

// Walks from the hit object up to, but not including, the root. The first object with a vertical
// scroll bar takes all the notches; if none has one, the wheel is ignored.
int OnWheel(Window* w, const BackendEvent& e) {
  const int32_t notches = e.notches;
  if (notches == 0) return 0;
  const Hit hit = HitAt(w, e.x, e.y);
  for (Object* o = hit.obj; o != nullptr && o->parent != nullptr; o = o->parent) {
    if (HasVScroll(o)) {
      VScrollWheel(o, notches);
      return 1;
    }
  }
  return 0;
}

// lParam packs the modifiers in bits 0-15, 12 bits of scancode in bits 16-27 and the repeat flag
// in bit 30. Example: scancode 40 on a repeat gives mod | (40 << 16) | (1 << 30).
int OnKey(Window* w, const BackendEvent& e) {
  Object* focus = w->focus;
  if (focus == nullptr) return 0;
  const int32_t key = e.key;
  const uint32_t mod = e.modifiers & 0xFFFF;
  const intptr_t lParam = static_cast<intptr_t>(
      mod | ((static_cast<uint32_t>(e.scancode) & 0xFFF) << 16) | (e.repeat ? (1u << 30) : 0u));
  const bool down = e.kind == BackendEventKind::KeyDown;
  SendObjectMessage(focus, down ? EXM_KEYDOWN : EXM_KEYUP, key, lParam);
  if (!down) return 1;
  // Enter gives no text event; it is the character 13, as is Ctrl+M.
  const bool enter = key == EXVK_RETURN || key == EXVK_RETURN2 || key == EXVK_KP_ENTER ||
                     (key == EXVK_M && (mod & kModCtrl) != 0 && (mod & kModAlt) == 0);
  // Focus is read again because the key-down handler may have cleared it. A key-down returns 2 and
  // a key-up 1.
  if (enter && w->focus != nullptr) SendObjectMessage(w->focus, EXM_CHAR, 13, 1);
  return 2;
}

// An empty composition is sent first, so the focused object drops any shown preedit text, then the
// end message. Focus is rechecked between the two because the first handler may remove it.
void EndComposition(Window* w) {
  if (!w->composing) return;
  w->composing = false;
  if (Object* focus = w->focus) {
    ImeComposition none{u"", 0, 0, 0};
    SendObjectMessage(focus, EXM_IME_COMPOSITION, reinterpret_cast<intptr_t>(&none), 0);
    if (w->focus != nullptr) SendObjectMessage(w->focus, EXM_IME_ENDCOMPOSITION, 0, 0);
  }
}

// Each UTF-16 unit is a separate EXM_CHAR, so a surrogate pair arrives as two messages. Focus is
// read again per unit because a handler may move it; the return value counts the units sent.
int OnText(Window* w, std::u16string_view event) {
  // A copy: handlers may run a nested loop whose events reuse the backend's
  // buffer while this text is still being delivered.
  const std::u16string text(event);
  EndComposition(w);
  int sent = 0;
  for (char16_t unit : text) {
    if (unit < 0x20 || unit == 0x7F) continue;  // control keys are key messages only
    Object* focus = w->focus;
    if (focus == nullptr) break;
    SendObjectMessage(focus, EXM_CHAR, unit, 1);
    ++sent;
  }
  return sent;
}

// Empty text ends the composition. The first non-empty text starts one, and if that start handler
// moves focus, this text is not delivered.
int OnEditing(Window* w, const BackendEvent& e) {
  // A copy, for the same reason as in OnText.
  const std::u16string text(e.text != nullptr ? e.text : u"",
                            static_cast<size_t>(std::max(e.textLength, 0)));
  if (text.empty()) {
    EndComposition(w);
    return 1;
  }
  Object* focus = w->focus;
  if (focus == nullptr) return 0;
  if (!w->composing) {
    w->composing = true;
    SendObjectMessage(focus, EXM_IME_STARTCOMPOSITION, 0, 0);
    if (w->focus != focus) return 1;
  }
  const int32_t length = static_cast<int32_t>(text.size());
  // Cursor and selection are kept inside the text. Example: length 5 and cursor 7 give cursor 5,
  // and any selection then clamps to 0.
  const int32_t cursor = std::clamp(e.cursor, 0, length);
  const int32_t selected = std::clamp(e.selectionLength, 0, length - cursor);
  ImeComposition composition{text.data(), length, cursor, selected};
  SendObjectMessage(focus, EXM_IME_COMPOSITION, reinterpret_cast<intptr_t>(&composition), 0);
  return 1;
}

// A double press needs both styles. The stored time is reset to 0 after one, so a third quick
// press starts a new pair instead of toggling again.
void OnCaptionPressed(Window* w) {
  // Presses on the draggable caption go to the window manager; two in
  // quick succession maximise or restore.
  const uint64_t now = Backend().Ticks();
  if ((w->bindStyle & EXWS_DBLCLKMAXIMIZE) != 0 && (w->bindStyle & EXWS_BUTTON_MAX) != 0 &&
      w->lastCaptionPress != 0 && now - w->lastCaptionPress < kDoubleClickMs) {
    w->lastCaptionPress = 0;
    Backend().WindowShow(w->native, w->maximized ? BackendShow::Restore : BackendShow::Maximize);
  } else {
    w->lastCaptionPress = now;
  }
}

// After a resize, the size message is sent only when the content really changed and the window has
// an hExDui, with 2 when maximized and 0 otherwise. Exposure repaints only shown windows.
int OnWindowEvent(Window* w, const BackendEvent& e) {
  switch (e.kind) {
    case BackendEventKind::Resized:
      if (ResizeWindowContent(w, e.width, e.height) && w->hExDui != 0)
        SendWindowSize(w, w->maximized ? 2 : 0);
      return 1;
    case BackendEventKind::Exposed:
      if (w->shown) {
        PaintDirty(w);
        PresentEverything(w);
      }
      return 1;
    case BackendEventKind::CloseRequested:
      CloseWindow(w);
      return 1;
    case BackendEventKind::FocusGained:
      w->hasKeyboard = true;
      Backend().StartTextInput(w->native);
      if (w->focus != nullptr) SendObjectMessage(w->focus, EXM_SETFOCUS, 0, 0);
      return 1;
    case BackendEventKind::FocusLost:
      w->hasKeyboard = false;
      EndComposition(w);
      if (w->focus != nullptr) SendObjectMessage(w->focus, EXM_KILLFOCUS, 0, 0);
      return 1;
    case BackendEventKind::MouseLeave:
      SetHover(w, nullptr);
      SetBarHover(w, nullptr);
      return 1;
    case BackendEventKind::Maximized:
    case BackendEventKind::Restored:
      w->maximized = e.kind == BackendEventKind::Maximized;
      // The caption is repainted so that its buttons can reflect the new maximized state.
      if (w->caption != nullptr) Invalidate(w->caption);
      return 1;
    case BackendEventKind::CaptionPressed:
      OnCaptionPressed(w);
      return 1;
    default:
      return 0;
  }
}

Window* KeyboardWindow(const BackendWindow* native) {
  if (Window* w = WindowFromNative(native)) return w;
  // Synthetic events may carry no window; the first open one takes them.
  for (Window* w : AllWindows())
    if (!w->closed) return w;
  return nullptr;
}

}  // namespace

// Over empty window area this returns null and sets both origins to 0.
Object* ObjectAtPoint(Window* w, int32_t x, int32_t y, int32_t* ox, int32_t* oy) {
  const Hit hit = HitAt(w, x, y);
  *ox = hit.ox;
  *oy = hit.oy;
  return hit.obj;
}

// Keyboard, text and composition events fall back to the first open window when their window is
// unknown; mouse and window events with an unknown window are dropped. Quit closes every window.
int HandleBackendEvent(const BackendEvent& e) {
  switch (e.kind) {
    case BackendEventKind::Quit:
      for (Window* w : AllWindows()) CloseWindow(w);
      return 1;
    case BackendEventKind::KeyDown:
    case BackendEventKind::KeyUp:
      if (Window* w = KeyboardWindow(e.window)) return OnKey(w, e);
      return 0;
    case BackendEventKind::Text:
      if (Window* w = KeyboardWindow(e.window))
        return OnText(w, std::u16string_view(e.text != nullptr ? e.text : u"",
                                             static_cast<size_t>(std::max(e.textLength, 0))));
      return 0;
    case BackendEventKind::Composition:
      if (Window* w = KeyboardWindow(e.window)) return OnEditing(w, e);
      return 0;
    case BackendEventKind::MouseMove:
      if (Window* w = WindowFromNative(e.window)) return OnMouseMotion(w, e);
      return 0;
    case BackendEventKind::MouseDown:
      if (Window* w = WindowFromNative(e.window)) return OnButtonDown(w, e);
      return 0;
    case BackendEventKind::MouseUp:
      if (Window* w = WindowFromNative(e.window)) return OnButtonUp(w, e);
      return 0;
    case BackendEventKind::Wheel:
      if (Window* w = WindowFromNative(e.window)) return OnWheel(w, e);
      return 0;
    case BackendEventKind::None:
      return 0;
    default:
      if (Window* w = WindowFromNative(e.window)) return OnWindowEvent(w, e);
      return 0;
  }
}

}  // namespace exdui
