/*
 * Draws the edit box from one backend line laid out over the shown text. EditCreateLine builds
 * that line with the composition spliced in and underlined. EditArrange measures it, centres it
 * vertically and moves view.scrollX so the caret stays in sight. The EditGeometry it returns,
 * together with the same line and buffer, feeds EditHitTest, EditDraw and EditCaretRect.
 * view.scrollX is the only state kept between calls.
 */
#include "directui/classes/edit_view.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace exdui {
namespace {

// A single line gives one range per direction run; a few suffice.
constexpr int32_t kMaxRanges = 16;

}  // namespace

BackendLine* EditCreateLine(const EditBuffer& edit, BackendFont* font, const EditStyle& style) {
  const std::u16string shown = EditDisplayText(edit);
  int32_t underlineStart = -1, underlineEnd = -1;
  if (EditIsComposing(edit)) {
    // The underline starts at the selection start because EditDisplayText puts the preedit there.
    // Its span is in units of the shown text.
    underlineStart = static_cast<int32_t>(EditSelectionStart(edit));
    underlineEnd = underlineStart + static_cast<int32_t>(edit.preedit.size());
  }
  return Backend().LineCreate(font, shown.data(), static_cast<int32_t>(shown.size()),
                              underlineStart, underlineEnd, style.composition);
}

EditGeometry EditArrange(EditView& view, const EditBuffer& edit, BackendLine* line, double width,
                         double height, const EditStyle& style) {
  EditGeometry g;
  const BackendTextSize size = Backend().LineSize(line);
  g.textWidth = size.width;
  g.lineHeight = size.height;
  // Centres the line vertically on whole pixels: height 30 and line height 17 give 6.
  g.textTop = std::floor((height - g.lineHeight) / 2);
  const double caretInText =
      Backend().LineCaretX(line, static_cast<int32_t>(EditDisplayCaret(edit)));

  // Scroll just enough to keep the caret inside, and never show blank room
  // at the right while text is hidden at the left.
  g.caretWidth = style.caretWidth;
  // For example, width 100, padding 4 and caret width 1 leave 91. A caret at 150 with scrollX 0
  // then scrolls to 59.
  double visible = std::max(0.0, width - 2 * style.padding - style.caretWidth);
  if (caretInText < view.scrollX) view.scrollX = caretInText;
  if (caretInText > view.scrollX + visible) view.scrollX = caretInText - visible;
  // With textWidth 200 the limit is 109, so 59 stays. Text narrower than visible forces 0.
  view.scrollX = std::min(view.scrollX, std::max(0.0, g.textWidth - visible));
  view.scrollX = std::max(0.0, std::round(view.scrollX));

  g.textLeft = style.padding - view.scrollX;
  g.caretX = std::round(g.textLeft + caretInText);
  return g;
}

size_t EditHitTest(const EditBuffer& edit, BackendLine* line, const EditGeometry& geometry,
                   double x) {
  const double inText = x - geometry.textLeft;
  // Hits left of the text's start go to unit 0.
  if (inText <= 0) return 0;
  size_t unit = static_cast<size_t>(std::max(0, Backend().LineHitTest(line, inText)));
  // The composition is not text yet: a hit in it lands at its start.
  if (EditIsComposing(edit)) {
    size_t start = EditSelectionStart(edit);
    // For "abcd" with selection [1,3) shown as "axyzd", a hit at 5 maps to 5-3+2 = 4, the text's
    // end. Hits at 2 through 4 map to 1.
    if (unit > start + edit.preedit.size()) {
      unit -= edit.preedit.size();
      unit += EditSelectionEnd(edit) - start;
    } else if (unit > start) {
      unit = start;
    }
  }
  // Keeps the result within the buffer's text.
  return std::min(unit, edit.text.size());
}

void EditDraw(BackendCanvas* canvas, const EditBuffer& edit, BackendLine* line,
              const EditGeometry& geometry, double width, double height, const EditStyle& style,
              bool caretShown) {
  const BackendOps& ops = Backend();
  ops.CanvasSave(canvas);
  // Clips horizontally to the box less half the padding on each side, at full height.
  ops.CanvasClipRect(canvas, style.padding / 2, 0,
                     style.padding / 2 + std::max(0.0, width - style.padding), height);

  // While composing, no highlight is drawn, since the preedit is shown in place of the selection.
  const bool selecting = EditHasSelection(edit) && !EditIsComposing(edit);
  double xs[2 * kMaxRanges];
  int32_t ranges = 0;
  BackendPaint paint;
  if (selecting) {
    // When not composing, the shown text equals the text, so the selection's indexes apply
    // directly to the line. Each range fills two entries of xs.
    ranges = ops.LineRanges(line, static_cast<int32_t>(EditSelectionStart(edit)),
                            static_cast<int32_t>(EditSelectionEnd(edit)), xs, kMaxRanges);
    paint.color = style.selection;
    for (int32_t i = 0; i < ranges; ++i)
      ops.FillRect(canvas, geometry.textLeft + xs[2 * i], geometry.textTop,
                   geometry.textLeft + xs[2 * i + 1], geometry.textTop + geometry.lineHeight,
                   paint);
  }

  // Drawn after the highlight so the text lies over it.
  ops.LineDraw(canvas, line, geometry.textLeft, geometry.textTop, style.text);

  // The selected part again, in its own colour, clipped to the highlight.
  for (int32_t i = 0; i < ranges; ++i) {
    ops.CanvasSave(canvas);
    ops.CanvasClipRect(canvas, geometry.textLeft + xs[2 * i], geometry.textTop,
                       geometry.textLeft + xs[2 * i + 1], geometry.textTop + geometry.lineHeight);
    ops.LineDraw(canvas, line, geometry.textLeft, geometry.textTop, style.selectedText);
    ops.CanvasRestore(canvas);
  }

  // The caret is drawn last so it sits on top of the text and the selection.
  if (caretShown) {
    paint.color = style.caret;
    ops.FillRect(canvas, geometry.caretX, geometry.textTop, geometry.caretX + geometry.caretWidth,
                 geometry.textTop + geometry.lineHeight, paint);
  }
  ops.CanvasRestore(canvas);
}

EditRect EditCaretRect(const EditGeometry& geometry) {
  // Widened by one pixel on each side, with floor and ceil, so a caret at a fractional position
  // lies wholly inside the rectangle.
  return {static_cast<int>(std::floor(geometry.caretX)) - 1,
          static_cast<int>(std::floor(geometry.textTop)) - 1,
          static_cast<int>(std::ceil(geometry.caretX + geometry.caretWidth)) + 1,
          static_cast<int>(std::ceil(geometry.textTop + geometry.lineHeight)) + 1};
}

}  // namespace exdui
