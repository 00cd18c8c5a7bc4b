// The painting pipeline. Dirty areas collect in a region per window; the
// message loop paints them into the window's back buffer in tree order and
// then copies them to the screen. Ex_ObjBeginPaint outside such a pass (the
// paint message sent by a client) composes the object's area on the spot:
// what lies beneath first, then the object, then what lies above.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "directui/core/canvas.h"
#include "directui/core/dispatch.h"
#include "directui/core/library.h"
#include "directui/include/exdui_export.h"
#include "directui/core/paint.h"
#include "directui/core/testing.h"
#include "directui/core/window.h"

namespace exdui {
namespace {

// Marks an open paint begun with no dispatch frame on the stack; EndPaintsOfFrame never closes
// such a paint.
constexpr size_t kNoFrame = SIZE_MAX;

enum class PassMode {
  Full,    // everything in the region
  Before,  // everything painted before the target, and the target's background
  After,   // the target's children and everything painted after it
};

// reached turns true when an After pass meets its target. stopped turns true when a Before pass
// has filled the target's background, and it cuts off the rest of the traversal.
struct Pass {
  Window* window;
  BackendCanvas* canvas;
  const Region* region;
  PassMode mode;
  Object* target;
  bool reached;
  bool stopped;
  int32_t originX, originY;  // the canvas's current translation
};

// A stack of the objects currently receiving a pass's paint message, with their canvas and dirty
// box. Ex_ObjBeginPaint checks its top to tell a pass's paint from a client-sent one.
std::vector<PassVisit>& Visits() {
  return Library().paint.visits;
}

// Open paints, newest last; ClosePaints always ends them from the back.
std::vector<OpenPaint>& OpenPaints() {
  return Library().paint.openPaints;
}

// The object itself does not count as its own ancestor.
bool IsStrictAncestor(const Object* a, const Object* x) {
  for (const Object* p = x->parent; p != nullptr; p = p->parent)
    if (p == a) return true;
  return false;
}

void ClipToRegion(BackendCanvas* canvas, const Region& region) {
  Backend().CanvasClipRects(canvas, region.rects.data(), static_cast<int32_t>(region.rects.size()));
}

// `visible` is the part of the object that can show, in the object's own
// coordinates: an object millions of pixels tall fills only that.
void FillBackground(const Pass& p, const Object* o, const RECT& visible) {
  // The root ignores its own background field and clears to the window's background colour.
  if (o->parent == nullptr) {
    // The root replaces whatever the back buffer held.
    Backend().CanvasClear(p.canvas, p.window->background);
    return;
  }
  // Example: 0x00FFFFFF has alpha 0 and paints nothing, so the parent's pixels stay.
  if ((o->background >> 24) == 0) return;
  BackendPaint paint;
  paint.color = o->background;
  // The canvas is already translated to the object, so only the visible part is filled, in object
  // coordinates.
  Backend().FillRect(p.canvas, visible.left, visible.top, visible.right, visible.bottom, paint);
}

void DeliverPaint(const Pass& p, Object* o, const RECT& visible, int32_t ox, int32_t oy) {
  const BackendRect e = RegionExtents(*p.region);
  // The dirty box is the visible part cut by the region's bounding box, then moved into object
  // coordinates. Example: visible (90,40)-(130,60), extents x 100 y 0 size 50x50, origin (80,30)
  // gives (20,10,50,20).
  RECT dirty{std::max<int32_t>(visible.left, e.x) - ox, std::max<int32_t>(visible.top, e.y) - oy,
             std::min<int32_t>(visible.right, e.x + e.width) - ox,
             std::min<int32_t>(visible.bottom, e.y + e.height) - oy};
  // Pushed before and popped after the send, so a BeginPaint made during the handler finds this
  // object on top.
  Visits().push_back({o, p.canvas, dirty});
  SendObjectMessage(o, EXM_PAINT, 0, 0);
  Visits().pop_back();
}

// Paints one object and its subtree. (ox, oy) is its origin and clip the
// visible part of its parent, both in window coordinates.
void PaintNode(Pass& p, Object* o, int32_t ox, int32_t oy, const RECT& clip) {
  if (p.stopped) return;
  const bool isRoot = o->parent == nullptr;
  // The root is always painted, whatever its style.
  if (!isRoot && (o->style & EXOS_VISIBLE) == 0) return;
  // r is the object's part that survives the parent's clip; it also becomes the clip for the
  // children.
  const RECT r{std::max<int32_t>(clip.left, ox), std::max<int32_t>(clip.top, oy),
               std::min<int32_t>(clip.right, ox + o->width),
               std::min<int32_t>(clip.bottom, oy + o->height)};
  if (r.right <= r.left || r.bottom <= r.top) return;
  const BackendRect box{r.left, r.top, r.right - r.left, r.bottom - r.top};
  // Subtrees that do not touch the dirty region are skipped entirely.
  if (!RegionTouches(*p.region, box)) return;

  bool paintSelf = true;
  // Before the target is reached, an After pass only walks down through the target's ancestors
  // without repainting them. Any other object it meets there was already drawn by the Before pass.
  // The target itself is not repainted either, only what lies above it.
  if (p.mode == PassMode::After && !p.reached) {
    if (o == p.target) {
      p.reached = true;
      paintSelf = false;
    } else if (IsStrictAncestor(o, p.target)) {
      paintSelf = false;
    } else {
      return;
    }
  }
  const BackendOps& ops = Backend();
  ops.CanvasSave(p.canvas);
  ops.CanvasClipRects(p.canvas, &box, 1);
  // Translation adds up, so only the step from the parent's origin is applied. Example: parent at
  // (80,30), child at (100,40) translates by (20,10).
  ops.CanvasTranslate(p.canvas, ox - p.originX, oy - p.originY);
  const int32_t parentX = p.originX, parentY = p.originY;
  p.originX = ox;
  p.originY = oy;
  if (paintSelf) {
    FillBackground(p, o, RECT{r.left - ox, r.top - oy, r.right - ox, r.bottom - oy});
    // This early return skips the common tail, so the restore and origin reset are repeated here.
    if (p.mode == PassMode::Before && o == p.target) {
      p.stopped = true;
      ops.CanvasRestore(p.canvas);
      p.originX = parentX;
      p.originY = parentY;
      return;
    }
    // The root gets no paint message; only its background is drawn.
    if (!isRoot) DeliverPaint(p, o, r, ox, oy);
  }
  // Handlers may add children while they paint: the list is read afresh.
  for (size_t i = 0; i < o->children.size() && !p.stopped; ++i) {
    Object* child = o->children[i];
    PaintNode(p, child, ox + child->x, oy + child->y, r);
  }
  // In an After pass an ancestor's scroll bar lies above the target, so it is drawn on the way
  // back up once the target is reached.
  if (!p.stopped && (p.mode != PassMode::After || p.reached)) PaintVScroll(o, p.canvas);
  ops.CanvasRestore(p.canvas);
  p.originX = parentX;
  p.originY = parentY;
}

void RunPass(Window* w, BackendCanvas* canvas, const Region& region, PassMode mode,
             Object* target) {
  Pass p{w, canvas, &region, mode, target, false, false, 0, 0};
  // While the depth is positive, IsPainting holds and PaintDirty will not start a nested pass.
  ++Library().paint.passDepth;
  PaintNode(p, &w->root, 0, 0, RECT{0, 0, w->width, w->height});
  --Library().paint.passDepth;
}

BackendCanvas* BeginImmediate(Object* o, Region* area, RECT* dirty) {
  Window* w = o->window;
  const BackendOps& ops = Backend();
  // The canvas starts on the back buffer with no translation. area gets the object's visible part
  // in window coordinates, and dirty gets the same box in object coordinates.
  BackendCanvas* canvas = ops.CanvasCreate(w->backBuffer);
  if (canvas == nullptr) return nullptr;
  int32_t vx, vy, vw, vh;
  int32_t ox, oy;
  ObjectOrigin(o, &ox, &oy);
  RegionClear(*area);
  if (IntersectVisible(o, &vx, &vy, &vw, &vh)) {
    RegionAddRect(*area, BackendRect{vx, vy, vw, vh});
    *dirty = RECT{vx - ox, vy - oy, vx + vw - ox, vy + vh - oy};
  } else {
    *dirty = RECT{0, 0, 0, 0};
  }
  // For an invisible object the region is empty, so the canvas is clipped to nothing and the
  // client's drawing has no effect.
  ClipToRegion(canvas, *area);
  if (!RegionEmpty(*area)) RunPass(w, canvas, *area, PassMode::Before, o);
  // This save is matched by the single restore in ClosePaints, so the client draws in object
  // coordinates until the paint ends.
  ops.CanvasSave(canvas);
  ops.CanvasTranslate(canvas, ox, oy);
  return canvas;
}

void FinishImmediate(const OpenPaint& op) {
  Window* w = op.obj->window;
  if (!RegionEmpty(op.area)) {
    // Redraws what lies above the object over the same area, then queues that area for the next
    // present.
    RunPass(w, op.target, op.area, PassMode::After, op.obj);
    RegionAdd(w->unpresented, op.area);
    w->paintedPixels += RegionArea(op.area);
  }
  Backend().CanvasDestroy(op.target);
}

// Ends open paint i and every paint begun after it.
void ClosePaints(size_t i) {
  std::vector<OpenPaint>& paints = OpenPaints();
  while (paints.size() > i) {
    // Copied before pop_back, which would otherwise leave op dangling.
    const OpenPaint op = paints.back();
    paints.pop_back();
    CanvasDestroy(op.canvas);
    Backend().CanvasRestore(op.target);
    if (op.immediate) FinishImmediate(op);
  }
}

bool BeginPaintInternal(Object* o, PaintContext* pc) {
  if (o->window == nullptr || o->window->backBuffer == nullptr) return false;
  OpenPaint op{o, 0, nullptr, false, kNoFrame, {}};
  const std::vector<PassVisit>& visits = Visits();
  // A paint sent by the pass reuses the pass's canvas, saved so that ClosePaints' restore puts it
  // back. Anything else composes on the spot.
  if (!visits.empty() && visits.back().obj == o) {
    op.target = visits.back().canvas;  // already translated and clipped by the pass
    Backend().CanvasSave(op.target);
    pc->dirty = visits.back().dirty;
  } else {
    op.immediate = true;
    op.target = BeginImmediate(o, &op.area, &pc->dirty);
    if (op.target == nullptr) return false;
  }
  op.canvas = CanvasCreate(op.target);
  const size_t frames = DispatchFrames().size();
  // The innermost dispatch frame at the time of the call; EndPaintsOfFrame uses it to close paints
  // whose message has returned.
  op.frame = frames == 0 ? kNoFrame : frames - 1;
  OpenPaints().push_back(op);
  pc->canvas = op.canvas;
  pc->target = op.target;
  pc->rect = RECT{0, 0, o->width, o->height};
  return true;
}

}  // namespace

bool IsPainting() {
  return Library().paint.passDepth > 0 || !OpenPaints().empty();
}

void EndPaintsOfFrame(size_t frameIndex) {
  const std::vector<OpenPaint>& paints = OpenPaints();
  for (size_t i = 0; i < paints.size(); ++i) {
    // The first paint belonging to this frame or a deeper one is closed together with every paint
    // begun after it.
    if (paints[i].frame != kNoFrame && paints[i].frame >= frameIndex) {
      ClosePaints(i);
      return;
    }
  }
}

void PaintObjectDefault(Object* obj) {
  const int frame = FindDispatchFrame(obj, EXM_PAINT);
  // If the handler already drew through Ex_ObjBeginPaint for this message, the class paint would
  // draw over it, so it is skipped.
  if (frame >= 0 && DispatchFrames()[frame].paintedByHandler) return;
  if (obj->cls == nullptr || obj->cls->paint == nullptr) return;
  PaintContext pc;
  if (!BeginPaintInternal(obj, &pc)) return;
  const size_t index = OpenPaints().size() - 1;
  const HEXHANDLE handle = obj->handle;
  obj->cls->paint(obj, pc);
  // Closes the paint only while the object still resolves and the paint is still open; the hook
  // may already have ended it.
  if (ObjectFromHandle(handle) == obj && index < OpenPaints().size()) ClosePaints(index);
}

void InvalidateWindowRect(Window* w, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (w == nullptr) return;
  // Example: x -10, width 30 in a 100-wide window gives left 0, right 20.
  const int32_t left = std::max(x, 0), top = std::max(y, 0);
  const int32_t right = std::min(x + width, w->width), bottom = std::min(y + height, w->height);
  if (right <= left || bottom <= top) return;
  RegionAddRect(w->dirty, BackendRect{left, top, right - left, bottom - top});
}

void InvalidateWindow(Window* w) {
  InvalidateWindowRect(w, 0, 0, w->width, w->height);
}

void PaintDirty(Window* w) {
  // Never starts while any pass or open paint is running.
  if (w->backBuffer == nullptr || IsPainting() || RegionEmpty(w->dirty)) return;
  Region region;
  // Taking the rectangles out leaves the window's dirty region empty, so invalidations made during
  // this pass wait for the next one.
  region.rects.swap(w->dirty.rects);
  BackendCanvas* canvas = Backend().CanvasCreate(w->backBuffer);
  if (canvas == nullptr) return;
  ClipToRegion(canvas, region);
  RunPass(w, canvas, region, PassMode::Full, nullptr);
  Backend().CanvasDestroy(canvas);
  RegionAdd(w->unpresented, region);
  w->paintedPixels += RegionArea(region);
  ++w->paintPasses;
}

void PresentWindow(Window* w) {
  if (!w->shown || w->native == nullptr || RegionEmpty(w->unpresented)) return;
  // Many small rectangles cost more to send than their bounding box.
  if (w->unpresented.rects.size() > 32) {
    const BackendRect all = RegionExtents(w->unpresented);
    w->unpresented.rects.assign(1, all);
  }
  Backend().WindowPresent(w->native, w->backBuffer, w->unpresented.rects.data(),
                          static_cast<int32_t>(w->unpresented.rects.size()));
  RegionClear(w->unpresented);
}

void PresentEverything(Window* w) {
  // Queues the whole window, so the full back buffer is sent regardless of what was pending.
  RegionAddRect(w->unpresented, BackendRect{0, 0, w->width, w->height});
  PresentWindow(w);
}

const uint32_t* BackBufferPixels(HEXHANDLE hExDui, int32_t* width, int32_t* height,
                                 int32_t* stride) {
  // Accepts either the library's window handle or the native one.
  Window* w = WindowFromDui(hExDui);
  if (w == nullptr) w = WindowFromWnd(hExDui);
  if (w == nullptr) return nullptr;
  return Backend().SurfacePixels(w->backBuffer, width, height, stride);
}

void FlushForTesting(HEXHANDLE hExDui) {
  Window* w = WindowFromDui(hExDui);
  if (w == nullptr) w = WindowFromWnd(hExDui);
  if (w == nullptr) return;
  // Paints and presents at once instead of waiting for the message loop.
  PaintDirty(w);
  PresentWindow(w);
}

}  // namespace exdui

using namespace exdui;

EXDUI_EXPORT int32_t Ex_ObjBeginPaint(HEXHANDLE hObj, ExPaintStruct* lpPS) {
  Object* obj = ObjectFromHandle(hObj);
  if (obj == nullptr || lpPS == nullptr) return 0;
  PaintContext pc;
  if (!BeginPaintInternal(obj, &pc)) return 0;
  // The default paint of this message must not draw over what the handler draws.
  const int frame = FindDispatchFrame(obj, EXM_PAINT);
  // Marking the frame makes PaintObjectDefault skip the class paint for this message.
  if (frame >= 0) DispatchFrames()[frame].paintedByHandler = true;
  *lpPS = ExPaintStruct{};
  lpPS->hCanvas = pc.canvas;
  lpPS->hObj = hObj;
  lpPS->dwStyle = static_cast<int32_t>(obj->style);
  lpPS->dwStyleEx = static_cast<int32_t>(obj->styleEx);
  lpPS->dwTextFormat = static_cast<int32_t>(obj->textFormat);
  lpPS->dwState = static_cast<int32_t>(obj->state);
  lpPS->width = obj->width;
  lpPS->height = obj->height;
  // rcPaint is the whole object, not the dirty box.
  lpPS->rcPaint = pc.rect;
  return 1;
}

EXDUI_EXPORT int32_t Ex_ObjEndPaint(HEXHANDLE hObj, ExPaintStruct* lpPS) {
  Object* obj = ObjectFromHandle(hObj);
  if (obj == nullptr) return 0;
  const std::vector<OpenPaint>& paints = OpenPaints();
  // Searches newest first. With lpPS given, only the paint with its canvas matches; that paint and
  // every later one are closed.
  for (size_t i = paints.size(); i-- > 0;) {
    if (paints[i].obj != obj) continue;
    if (lpPS != nullptr && lpPS->hCanvas != paints[i].canvas) continue;
    ClosePaints(i);
    return 1;
  }
  return 0;
}
