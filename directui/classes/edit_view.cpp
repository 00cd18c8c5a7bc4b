#include "directui/classes/edit_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace exdui {
namespace {

// A piece gives one range per direction run; a few suffice.
constexpr int32_t kMaxRanges = 16;

// Pixel ranges [left, right) of the line covered by units [start, end) of the
// shown text, within the pieces that reach [fromX, toX); touching ranges
// of neighbouring pieces are joined.
std::vector<double> SelectedRanges(const EditLine& line, size_t start, size_t end, double fromX,
                                   double toX) {
  std::vector<double> ranges;
  double xs[2 * kMaxRanges];
  for (size_t i = EditChunkAtX(line, fromX); i < line.chunks.size(); ++i) {
    const EditChunk& chunk = line.chunks[i];
    if (chunk.x >= toX || chunk.start >= end) break;
    if (chunk.start + chunk.length <= start) continue;
    const size_t a = std::max(start, chunk.start) - chunk.start;
    const size_t b = std::min(end, chunk.start + chunk.length) - chunk.start;
    const int32_t count = Backend().LineRanges(chunk.line, static_cast<int32_t>(a),
                                               static_cast<int32_t>(b), xs, kMaxRanges);
    for (int32_t r = 0; r < count; ++r) {
      const double left = chunk.x + xs[2 * r], right = chunk.x + xs[2 * r + 1];
      if (!ranges.empty() && std::abs(ranges.back() - left) < 0.01) {
        ranges.back() = right;
      } else {
        ranges.push_back(left);
        ranges.push_back(right);
      }
    }
  }
  return ranges;
}

}  // namespace

EditGeometry EditArrange(EditView& view, const EditBuffer& edit, const EditLine& line, double width,
                         double height, const EditStyle& style) {
  EditGeometry g;
  g.textWidth = line.width;
  g.lineHeight = line.height;
  g.textTop = std::floor((height - g.lineHeight) / 2);
  const double caretInText = EditLineCaretX(line, EditDisplayCaret(edit));

  // Scroll just enough to keep the caret inside, and never show blank room
  // at the right while text is hidden at the left.
  g.caretWidth = style.caretWidth;
  double visible = std::max(0.0, width - 2 * style.padding - style.caretWidth);
  if (caretInText < view.scrollX) view.scrollX = caretInText;
  if (caretInText > view.scrollX + visible) view.scrollX = caretInText - visible;
  view.scrollX = std::min(view.scrollX, std::max(0.0, g.textWidth - visible));
  view.scrollX = std::max(0.0, std::round(view.scrollX));

  g.textLeft = style.padding - view.scrollX;
  g.caretX = std::round(g.textLeft + caretInText);
  return g;
}

size_t EditHitTest(const EditBuffer& edit, const EditLine& line, const EditGeometry& geometry,
                   double x) {
  const double inText = x - geometry.textLeft;
  if (inText <= 0) return 0;
  size_t unit = EditLineHitTest(line, inText);
  // The composition is not text yet: a hit in it lands at its start.
  if (EditIsComposing(edit)) {
    size_t start = EditSelectionStart(edit);
    if (unit > start + edit.preedit.size()) {
      unit -= edit.preedit.size();
      unit += EditSelectionEnd(edit) - start;
    } else if (unit > start) {
      unit = start;
    }
  }
  return std::min(unit, edit.text.size());
}

void EditDraw(BackendCanvas* canvas, const EditBuffer& edit, const EditLine& line,
              const EditGeometry& geometry, double width, double height, const EditStyle& style,
              bool caretShown) {
  const BackendOps& ops = Backend();
  ops.CanvasSave(canvas);
  const double clipLeft = style.padding / 2;
  const double clipRight = style.padding / 2 + std::max(0.0, width - style.padding);
  ops.CanvasClipRect(canvas, clipLeft, 0, clipRight, height);
  // Only the pieces inside the box are drawn, in line coordinates.
  const double fromX = clipLeft - geometry.textLeft, toX = clipRight - geometry.textLeft;
  const double top = geometry.textTop, bottom = geometry.textTop + geometry.lineHeight;

  std::vector<double> ranges;
  BackendPaint paint;
  if (EditHasSelection(edit) && !EditIsComposing(edit)) {
    ranges = SelectedRanges(line, EditSelectionStart(edit), EditSelectionEnd(edit), fromX, toX);
    paint.color = style.selection;
    for (size_t i = 0; i < ranges.size(); i += 2)
      ops.FillRect(canvas, geometry.textLeft + ranges[i], top, geometry.textLeft + ranges[i + 1],
                   bottom, paint);
  }

  // Every piece on the line's one baseline.
  auto drawText = [&](uint32_t argb) {
    for (size_t i = EditChunkAtX(line, fromX); i < line.chunks.size(); ++i) {
      const EditChunk& chunk = line.chunks[i];
      if (chunk.x >= toX) break;
      ops.LineDraw(canvas, chunk.line, geometry.textLeft + chunk.x,
                   top + line.ascent - chunk.baseline, argb);
    }
  };
  drawText(style.text);

  // The selected part again, in its own colour, clipped to the highlight.
  for (size_t i = 0; i < ranges.size(); i += 2) {
    ops.CanvasSave(canvas);
    ops.CanvasClipRect(canvas, geometry.textLeft + ranges[i], top,
                       geometry.textLeft + ranges[i + 1], bottom);
    drawText(style.selectedText);
    ops.CanvasRestore(canvas);
  }

  if (caretShown) {
    paint.color = style.caret;
    ops.FillRect(canvas, geometry.caretX, top, geometry.caretX + geometry.caretWidth, bottom,
                 paint);
  }
  ops.CanvasRestore(canvas);
}

EditRect EditCaretRect(const EditGeometry& geometry) {
  return {static_cast<int>(std::floor(geometry.caretX)) - 1,
          static_cast<int>(std::floor(geometry.textTop)) - 1,
          static_cast<int>(std::ceil(geometry.caretX + geometry.caretWidth)) + 1,
          static_cast<int>(std::ceil(geometry.textTop + geometry.lineHeight)) + 1};
}

}  // namespace exdui
