// The caption bar (object ID 256) of a bound window: the title on the left,
// minimise, maximise and close buttons on the right. Dragging the bar moves
// the window and the edges resize it, through the backend's hit test.
#include <algorithm>
#include <cmath>

#include "directui/core/font.h"
#include "directui/core/theme.h"
#include "directui/core/window.h"

namespace exdui {
namespace {

// Each button's kind is stored in its classData by CreateCaption and read back by KindOf.
enum ButtonKind : intptr_t { kClose = 1, kMaximize = 2, kMinimize = 3 };

ButtonKind KindOf(const Object* button) {
  return static_cast<ButtonKind>(reinterpret_cast<intptr_t>(button->classData));
}

// Where the title may go: up to the leftmost button.
int32_t TitleRight(const Object* caption) {
  int32_t right = caption->width;
  for (const Object* child : caption->children) right = std::min(right, child->x);
  return right;
}

// Nothing is drawn unless the window has EXWS_TITLE and a non-empty title. For example, with an
// 800-wide caption, three 46-wide buttons and a title left of 10, the leftmost button sits at 662
// and room is 662 - 10 - 8 = 644.
void CaptionPaint(Object* caption, const PaintContext& pc) {
  Window* w = caption->window;
  if ((w->bindStyle & EXWS_TITLE) == 0 || w->title.empty()) return;
  const Theme& theme = CurrentTheme();
  const int32_t room = TitleRight(caption) - theme.captionTitleLeft - 8;
  if (room <= 0) return;
  BackendTextFormat format;
  format.format = EXDT_SINGLELINE | EXDT_VCENTER;
  format.ellipsize = true;
  // The title is one vertically centred line, cut with an ellipsis at the room's right edge, over
  // the caption's full height.
  Backend().DrawText(pc.target, DefaultFamilyAt(theme.captionTitleSize), w->title.data(),
                     static_cast<int32_t>(w->title.size()), theme.captionText, format,
                     theme.captionTitleLeft, 0, theme.captionTitleLeft + room, caption->height);
}

// The button's glyph: 10 pixels square, one pixel wide, centred at (cx, cy).
void DrawGlyph(BackendCanvas* canvas, ButtonKind kind, double cx, double cy, bool maximized,
               uint32_t colour) {
  // Lines sit at half-pixel offsets from the integer centre so each one-pixel stroke covers a
  // single pixel row or column.
  const double h = 5.0;  // half the glyph's side
  BackendPaint paint;
  paint.color = colour;
  const BackendOps& ops = Backend();
  switch (kind) {
    case kMinimize:
      ops.DrawLine(canvas, cx - h, cy + 0.5, cx + h, cy + 0.5, 1.0, paint);
      break;
    case kMaximize:
      // A maximised window shows the restore glyph, since the same button then restores.
      if (maximized) {
        // Two overlapping windows: the front one whole, the back one's visible edges.
        ops.StrokeRect(canvas, cx - h + 0.5, cy - h + 2.5, cx + h - 1.5, cy + h + 0.5, 1.0, paint);
        ops.DrawLine(canvas, cx - h + 2.5, cy - h + 2.5, cx - h + 2.5, cy - h, 1.0, paint);
        ops.DrawLine(canvas, cx - h + 2, cy - h + 0.5, cx + h + 1, cy - h + 0.5, 1.0, paint);
        ops.DrawLine(canvas, cx + h + 0.5, cy - h, cx + h + 0.5, cy + h - 1, 1.0, paint);
        ops.DrawLine(canvas, cx + h + 1, cy + h - 1.5, cx + h - 1.5, cy + h - 1.5, 1.0, paint);
      } else {
        ops.StrokeRect(canvas, cx - h + 0.5, cy - h + 0.5, cx + h + 0.5, cy + h + 0.5, 1.0, paint);
      }
      break;
    case kClose:
      ops.DrawLine(canvas, cx - h, cy - h, cx + h, cy + h, 1.0, paint);
      ops.DrawLine(canvas, cx + h, cy - h, cx - h, cy + h, 1.0, paint);
      break;
  }
}

void ButtonPaint(Object* button, const PaintContext& pc) {
  const Theme& theme = CurrentTheme();
  const ButtonKind kind = KindOf(button);
  const bool hover = (button->state & EXST_HOVER) != 0;
  // A press that has been dragged off the button shows no fill at all, matching ButtonProc, which
  // only acts on release over the button.
  const bool pressed = (button->state & EXST_PRESSED) != 0 && hover;
  if (hover || pressed) {
    BackendPaint fill;
    // The close button keeps its own hover colour even while pressed.
    fill.color = kind == kClose ? theme.buttonCloseHover
                 : pressed      ? theme.buttonPressed
                                : theme.buttonHover;
    Backend().FillRect(pc.target, 0, 0, button->width, button->height, fill);
  }
  // The centre is floored to whole pixels so the half-pixel offsets in DrawGlyph land on pixel
  // centres, e.g. width 45 gives cx 22.
  DrawGlyph(pc.target, kind, std::floor(button->width / 2.0), std::floor(button->height / 2.0),
            button->window->maximized, theme.buttonGlyph);
}

void RunButton(Object* button) {
  Window* w = button->window;
  switch (KindOf(button)) {
    case kClose:
      CloseWindow(w);
      break;
    case kMaximize:
      // The maximise button toggles: it restores a maximised window and maximises any other.
      Backend().WindowShow(w->native, w->maximized ? BackendShow::Restore : BackendShow::Maximize);
      break;
    case kMinimize:
      Backend().WindowShow(w->native, BackendShow::Minimize);
      break;
  }
}

intptr_t ButtonProc(Object* button, int32_t msg, intptr_t wParam, intptr_t lParam) {
  switch (msg) {
    // Each of these changes how the button looks, so it is repainted and the message goes no
    // further.
    case EXM_MOUSEHOVER:
    case EXM_MOUSELEAVE:
    case EXM_LBUTTONDOWN:
    case EXM_LBUTTONDBLCLK:
      Invalidate(button);
      return 0;
    case EXM_LBUTTONUP:
      // Repaint first: the release clears the pressed look whether or not the button runs.
      Invalidate(button);
      // A press counts when the button is let go over the same button.
      if ((button->state & EXST_HOVER) != 0) RunButton(button);
      return 0;
    default:
      return DefaultObjectProc(button, msg, wParam, lParam);
  }
}

// With no proc, DefaultProc hands the caption's messages to DefaultObjectProc.
const ClassRecord* CaptionClass() {
  static const ClassRecord record = [] {
    ClassRecord r;
    r.name = u"Caption";
    r.paint = CaptionPaint;
    return r;
  }();
  return &record;
}

const ClassRecord* CaptionButtonClass() {
  static const ClassRecord record = [] {
    ClassRecord r;
    r.name = u"CaptionButton";
    r.proc = ButtonProc;
    r.paint = ButtonPaint;
    return r;
  }();
  return &record;
}

}  // namespace

// Builds the caption as a child of the window's root, full window width and theme height; if it
// cannot be created the window gets no caption and no buttons.
void CreateCaption(Window* w) {
  const Theme& theme = CurrentTheme();
  ObjectParams params;
  params.width = w->width;
  params.height = theme.captionHeight;
  params.id = EXOBJ_CAPTION_ID;
  Object* caption = CreateObject(&w->root, CaptionClass(), params);
  if (caption == nullptr) return;
  caption->background = theme.captionBackground;
  caption->textColor = theme.captionText;
  w->caption = caption;
  // Right to left: close, maximise, minimise.
  const struct {
    uint32_t style;
    ButtonKind kind;
  } buttons[] = {{EXWS_BUTTON_CLOSE, kClose}, {EXWS_BUTTON_MAX, kMaximize},
                 {EXWS_BUTTON_MIN, kMinimize}};
  for (const auto& b : buttons) {
    if ((w->bindStyle & b.style) == 0) continue;
    ObjectParams bp;
    bp.width = theme.buttonWidth;
    bp.height = theme.captionHeight;
    Object* button = CreateObject(caption, CaptionButtonClass(), bp);
    // A button that fails to be created is skipped; the others are still laid out.
    if (button != nullptr) button->classData = reinterpret_cast<void*>(b.kind);
  }
  LayoutCaption(w);
}

// Stretches the caption to the window's width and stacks buttons leftwards: with width 800 and
// 46-wide buttons they land at 754, 708 and 662.
void LayoutCaption(Window* w) {
  Object* caption = w->caption;
  if (caption == nullptr) return;
  SetObjectRect(caption, 0, 0, w->width, caption->height);
  int32_t right = caption->width;
  for (Object* button : caption->children) {
    right -= button->width;
    SetObjectRect(button, right, 0, button->width, caption->height);
  }
}

// Resize edges win over everything else, and corners over edges: with a 5-pixel border and width
// 800, the point (797, 2) is both top and right, so ResizeTopRight.
BackendHitArea CaptionHitTest(void* owner, int32_t x, int32_t y) {
  Window* w = static_cast<Window*>(owner);
  const int32_t border = CurrentTheme().resizeBorder;
  if ((w->bindStyle & EXWS_SIZEABLE) != 0 && !w->maximized && border > 0) {
    const bool left = x < border, right = x >= w->width - border;
    const bool top = y < border, bottom = y >= w->height - border;
    if (top && left) return BackendHitArea::ResizeTopLeft;
    if (top && right) return BackendHitArea::ResizeTopRight;
    if (bottom && left) return BackendHitArea::ResizeBottomLeft;
    if (bottom && right) return BackendHitArea::ResizeBottomRight;
    if (top) return BackendHitArea::ResizeTop;
    if (bottom) return BackendHitArea::ResizeBottom;
    if (left) return BackendHitArea::ResizeLeft;
    if (right) return BackendHitArea::ResizeRight;
  }
  Object* caption = w->caption;
  if (caption == nullptr || (w->bindStyle & EXWS_MOVEABLE) == 0 || !IsVisible(caption))
    return BackendHitArea::Client;
  int32_t ox, oy;
  // Only a point on the caption itself moves the window; a point over a button hits the button, so
  // it stays Client and the button gets the click.
  Object* hit = ObjectAtPoint(w, x, y, &ox, &oy);
  return hit == caption ? BackendHitArea::Caption : BackendHitArea::Client;
}

}  // namespace exdui
