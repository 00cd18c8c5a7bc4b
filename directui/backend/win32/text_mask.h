// Text drawn from a coverage mask of its own: DirectWrite rasterises a
// layout's glyphs once, on the CPU, into one 8-bit mask; a bitmap of the
// text's colour through that mask is then drawn in one call. Direct2D's own
// text drawing rasterises every glyph run again at each draw and, in some
// implementations (wine's), makes a texture per run each time, many times
// the cost of drawing one bitmap. The mask is kept with its layout for the
// next paint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "directui/backend/win32/d2d_canvas.h"

namespace exdui::win32 {

struct TextMask {
  // Coverage, one byte a pixel, `width` bytes a row; the mask's top-left
  // corner lies (left, top) pixels from the pixel holding the layout's origin.
  std::vector<uint8_t> coverage;
  int32_t left = 0, top = 0, width = 0, height = 0;
  // Where within its pixel the layout's origin lay when the mask was made:
  // glyphs are rasterised at that sub-pixel position.
  float fractionX = -1, fractionY = -1;
  // The colour through the mask, as a bitmap of the target that drew it last.
  ComRef<ID2D1Bitmap> bitmap;
  uint64_t bitmapFor = 0;
  uint32_t bitmapArgb = 0;

  size_t Bytes() const { return coverage.size(); }
};

// Draws the layout in the colour 0xAARRGGBB with its origin at (x, y) in the
// canvas's local space (the target's transform holds the canvas's origin),
// within the clip the caller pushed. Remakes the mask when the origin's
// position within its pixel changed. False when no mask can be made (a
// layout too large for one, or DirectWrite refused): the caller draws the
// layout itself then.
bool DrawLayoutMasked(D2DCanvas* canvas, ID2D1RenderTarget* target, IDWriteTextLayout* layout,
                      float x, float y, uint32_t argb, TextMask* mask);

}  // namespace exdui::win32
