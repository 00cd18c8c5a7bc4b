// Fonts, texts and the edit box's line of the seam on DirectWrite.
#include <algorithm>
#include <cmath>

#include "directui/backend/win32/win32_objects.h"
#include "directui/backend/win32/win32_ops.h"
#include "directui/backend/win32/win32_session.h"

namespace exdui::win32 {
namespace {

std::u16string_view View(const char16_t* text, int32_t length) {
  // A null pointer or a non-positive length gives an empty view, so the pointer is never read.
  if (text == nullptr || length <= 0) return {};
  return std::u16string_view(text, size_t(length));
}

BackendFont* FontCreate(const char16_t* family, int32_t familyLength, int32_t sizePixels,
                        int32_t style) {
  auto* font = new BackendFont;
  // The size is held to 1 through 1024 pixels: 0 becomes 1 and 5000 becomes 1024.
  if (!CreateDWriteFont(View(family, familyLength), float(std::clamp(sizePixels, 1, 1024)), style,
                        &font->font)) {
    delete font;
    return nullptr;
  }
  TrackFont(font);
  return font;
}

void FontDestroy(BackendFont* font) {
  if (font == nullptr) return;
  ForgetFont(font);
  delete font;
}

// The font ready for DirectWrite, its format made again if the backend
// quit since; null when it cannot be.
const DWriteFont* LiveFont(BackendFont* font) {
  // Every text call goes through here, so a font whose format EndSession reset gets it again
  // before use.
  if (font == nullptr || !ReviveDWriteFont(&font->font)) return nullptr;
  return &font->font;
}

BackendTextSize MeasureText(BackendFont* font, const char16_t* text, int32_t length,
                            const BackendTextFormat& format, double maxWidth, double maxHeight) {
  const DWriteFont* live = LiveFont(font);
  // Without a usable font the size is zero.
  if (live == nullptr) return {};
  const TextExtent size =
      MeasureDWriteText(*live, View(text, length), format.format, maxWidth, maxHeight);
  return BackendTextSize{size.width, size.height};
}

void DrawText(BackendCanvas* canvas, BackendFont* font, const char16_t* text, int32_t length,
              uint32_t argb, const BackendTextFormat& format, double left, double top,
              double right, double bottom) {
  const DWriteFont* live = LiveFont(font);
  // A canvas whose surface cannot be opened draws no text.
  if (canvas == nullptr || live == nullptr || !SurfaceBeginDrawing(canvas->surface)) return;
  const Box box{float(left), float(top), float(right), float(bottom)};
  if (format.ellipsize)
    DrawEllipsizedDWriteText(&canvas->d2d, *live, View(text, length), argb, format.format, box);
  else
    DrawDWriteText(&canvas->d2d, *live, View(text, length), argb, format.format, box);
}

BackendLine* LineCreate(BackendFont* font, const char16_t* text, int32_t length,
                        int32_t underlineStart, int32_t underlineEnd, uint32_t underlineArgb) {
  const DWriteFont* live = LiveFont(font);
  IDWriteFactory* factory = DWriteFactory();
  if (live == nullptr || factory == nullptr) return nullptr;
  const std::u16string_view units = View(text, length);
  auto* line = new BackendLine;
  // Huge layout bounds together with no wrapping keep the whole text on one line.
  if (FAILED(factory->CreateTextLayout(reinterpret_cast<const WCHAR*>(units.data()),
                                       UINT32(units.size()), live->format.Get(), 1.0e6f,
                                       1.0e6f, line->layout.Out()))) {
    delete line;
    return nullptr;
  }
  line->layout->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
  DWRITE_LINE_METRICS metrics{};
  UINT32 lines = 0;
  // Only the first line's metrics are read, since wrapping is off.
  line->layout->GetLineMetrics(&metrics, 1, &lines);
  line->height = metrics.height;
  line->baseline = metrics.baseline;
  // The caret's x before each unit: the start of the cluster holding it, so
  // the caret never lands inside a surrogate pair or a ligature.
  line->caretX.assign(units.size() + 1, 0.0);
  UINT32 count = 0;
  line->layout->GetClusterMetrics(nullptr, 0, &count);
  // At least one element, so the buffer is valid even for empty text with no clusters.
  std::vector<DWRITE_CLUSTER_METRICS> clusters(std::max<UINT32>(count, 1));
  if (SUCCEEDED(line->layout->GetClusterMetrics(clusters.data(), UINT32(clusters.size()), &count))) {
    size_t unit = 0;
    double x = 0;
    // For "a" followed by a surrogate pair, clusters of length 1 and 2 with widths 7 and 9 give
    // caretX [0, 7, 7, 16]. The bounds stop clusters that claim more units than the text holds.
    for (UINT32 i = 0; i < count && unit < units.size(); ++i) {
      for (UINT16 k = 0; k < clusters[i].length && unit + k < units.size(); ++k)
        line->caretX[unit + k] = x;
      unit += clusters[i].length;
      x += clusters[i].width;
    }
    // The remaining entries, including the one past the last unit, take the total width.
    for (size_t u = std::min(unit, units.size()); u <= units.size(); ++u) line->caretX[u] = x;
    line->width = x;
  }
  // The underline is held inside the text with its end not before its start; a start of -3 and an
  // end of 99 over 5 units gives 0 to 5.
  line->underlineStart = std::clamp<int32_t>(underlineStart, 0, int32_t(units.size()));
  line->underlineEnd = std::clamp<int32_t>(underlineEnd, line->underlineStart, int32_t(units.size()));
  line->underlineArgb = underlineArgb;
  TrackLine(line);
  return line;
}

void LineDestroy(BackendLine* line) {
  if (line == nullptr) return;
  ForgetLine(line);
  delete line;
}

BackendTextSize LineSize(BackendLine* line) {
  if (line == nullptr) return {};
  // Rounded up to whole pixels, so a width of 40.2 reports 41.
  return BackendTextSize{std::ceil(line->width), std::ceil(line->height)};
}

double LineCaretX(BackendLine* line, int32_t unit) {
  if (line == nullptr) return 0;
  // caretX always has length + 1 entries, so any unit clamped to 0 through length indexes it.
  return line->caretX[size_t(std::clamp<int32_t>(unit, 0, int32_t(line->caretX.size()) - 1))];
}

int32_t LineHitTest(BackendLine* line, double x) {
  if (line == nullptr) return 0;
  // The boundary nearest to x among the cluster starts.
  int32_t best = 0;
  double bestDistance = std::fabs(x - line->caretX[0]);
  for (size_t u = 1; u < line->caretX.size(); ++u) {
    // Units inside a cluster repeat the previous x and are skipped. With caretX [0, 7, 7, 16] and
    // x 10, unit 1 (distance 3) beats unit 3 (distance 6). A tie keeps the earlier unit because
    // the test is strict.
    if (line->caretX[u] == line->caretX[u - 1]) continue;  // inside a cluster
    const double distance = std::fabs(x - line->caretX[u]);
    if (distance < bestDistance) {
      best = int32_t(u);
      bestDistance = distance;
    }
  }
  return best;
}

int32_t LineRanges(BackendLine* line, int32_t start, int32_t end, double* xs, int32_t max) {
  if (line == nullptr || xs == nullptr || max < 1) return 0;
  const double a = LineCaretX(line, start), b = LineCaretX(line, end);
  // A collapsed range gives no span. Otherwise one span is written with its ends ordered, so start
  // and end may come reversed.
  if (a == b) return 0;
  xs[0] = std::min(a, b);
  xs[1] = std::max(a, b);
  return 1;
}

void LineDraw(BackendCanvas* canvas, BackendLine* line, double x, double y, uint32_t argb) {
  // A line whose layout went with the backend's quit draws nothing.
  if (canvas == nullptr || line == nullptr || !line->layout || (argb >> 24) == 0) return;
  if (!SurfaceBeginDrawing(canvas->surface)) return;
  D2DCanvas* c = &canvas->d2d;
  ComRef<ID2D1SolidColorBrush> brush;
  // The brush comes from the surface's target and is used only for the fallback path.
  if (FAILED(c->surface->target->CreateSolidColorBrush(ColorFromArgb(argb), brush.Out()))) return;
  DrawClipped(c, [&](ID2D1RenderTarget* target) {
    // When the masked path declines, the layout is drawn directly with the solid brush.
    if (!DrawLayoutMasked(c, target, line->layout.Get(), float(x), float(y), argb, &line->mask))
      target->DrawTextLayout(D2D1::Point2F(float(x), float(y)), line->layout.Get(), brush.Get(),
                             D2D1_DRAW_TEXT_OPTIONS_NONE);
    if (line->underlineEnd > line->underlineStart && (line->underlineArgb >> 24) != 0) {
      // The composition's underline, one pixel below the baseline.
      ComRef<ID2D1SolidColorBrush> under;
      if (SUCCEEDED(target->CreateSolidColorBrush(ColorFromArgb(line->underlineArgb), under.Out()))) {
        // Rounding keeps the one-pixel underline on a single pixel row; y 10.3 plus baseline 12
        // plus 1 gives 23.
        const float top = float(std::round(y + line->baseline + 1));
        target->FillRectangle(
            D2D1::RectF(float(x + line->caretX[size_t(line->underlineStart)]), top,
                        float(x + line->caretX[size_t(line->underlineEnd)]), top + 1),
            under.Get());
      }
    }
  });
}

// Pieces of one edit line share this baseline whatever their fonts' heights.
double LineBaseline(BackendLine* line) { return line == nullptr ? 0 : line->baseline; }

}  // namespace

void FillTextOps(BackendOps* ops) {
  // Only the text share of the record is filled here.
  ops->FontCreate = FontCreate;
  ops->FontDestroy = FontDestroy;
  ops->MeasureText = MeasureText;
  ops->DrawText = DrawText;
  ops->LineCreate = LineCreate;
  ops->LineDestroy = LineDestroy;
  ops->LineSize = LineSize;
  ops->LineCaretX = LineCaretX;
  ops->LineHitTest = LineHitTest;
  ops->LineRanges = LineRanges;
  ops->LineDraw = LineDraw;
  ops->LineBaseline = LineBaseline;
}

}  // namespace exdui::win32
