#include "directui/backend/win32/text_mask.h"

#include <algorithm>
#include <cmath>

namespace exdui::win32 {
namespace {

// A mask larger than this is not made: such a layout is drawn directly.
constexpr int64_t kMaxMaskPixels = int64_t{1} << 22;

struct GlyphInk {
  ComRef<IDWriteGlyphRunAnalysis> analysis;
  RECT bounds;  // pixels, relative to the pixel holding the layout's origin
};

// A line under or through the text, in pixels from that same pixel.
struct Stroke {
  float left, top, right, bottom;
};

// Receives a layout's glyph runs and lines as DirectWrite lays them out, at
// one pixel a unit, and rasterises each run on the CPU.
class InkCollector final : public IDWriteTextRenderer {
 public:
  std::vector<GlyphInk> glyphs;
  std::vector<Stroke> strokes;

  // Held only for the length of one IDWriteTextLayout::Draw, on the stack.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (id == __uuidof(IUnknown) || id == __uuidof(IDWritePixelSnapping) ||
        id == __uuidof(IDWriteTextRenderer)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // Baselines land on whole pixels, as when Direct2D draws a layout.
  HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* disabled) override {
    *disabled = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* transform) override {
    *transform = DWRITE_MATRIX{1, 0, 0, 1, 0, 0};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* pixelsPerDip) override {
    *pixelsPerDip = 1;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT x, FLOAT y, DWRITE_MEASURING_MODE measuring,
                                         const DWRITE_GLYPH_RUN* run,
                                         const DWRITE_GLYPH_RUN_DESCRIPTION*, IUnknown*) override {
    GlyphInk ink{};
    if (FAILED(DWriteFactory()->CreateGlyphRunAnalysis(run, 1.0f, nullptr,
                                                       DWRITE_RENDERING_MODE_NATURAL_SYMMETRIC,
                                                       measuring, x, y, ink.analysis.Out())) ||
        FAILED(ink.analysis->GetAlphaTextureBounds(DWRITE_TEXTURE_CLEARTYPE_3x1, &ink.bounds)))
      return S_OK;  // a run DirectWrite cannot rasterise shows nothing
    if (ink.bounds.right > ink.bounds.left && ink.bounds.bottom > ink.bounds.top)
      glyphs.push_back(std::move(ink));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT x, FLOAT y, const DWRITE_UNDERLINE* line,
                                          IUnknown*) override {
    AddStroke(x, y + line->offset, line->width, line->thickness);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT x, FLOAT y,
                                              const DWRITE_STRIKETHROUGH* line,
                                              IUnknown*) override {
    AddStroke(x, y + line->offset, line->width, line->thickness);
    return S_OK;
  }
  // An inline object (an ellipsis sign) draws its glyphs through this renderer.
  HRESULT STDMETHODCALLTYPE DrawInlineObject(void* context, FLOAT x, FLOAT y,
                                             IDWriteInlineObject* object, BOOL sideways,
                                             BOOL rightToLeft, IUnknown* effect) override {
    return object->Draw(context, this, x, y, sideways, rightToLeft, effect);
  }

 private:
  void AddStroke(float x, float top, float width, float thickness) {
    if (width > 0 && thickness > 0) strokes.push_back(Stroke{x, top, x + width, top + thickness});
  }
};

// How much of the pixel span [from, from + 1) the span [a, b) covers, 0..1.
float Overlap(float from, float a, float b) {
  return std::clamp(std::min(from + 1, b) - std::max(from, a), 0.0f, 1.0f);
}

void AddGlyphs(const GlyphInk& ink, TextMask* mask) {
  const RECT& b = ink.bounds;
  const int32_t w = b.right - b.left, h = b.bottom - b.top;
  // Three bytes a pixel (one per colour band); their mean is the pixel's
  // coverage, which is what greyscale text shows.
  std::vector<uint8_t> bands(size_t(w) * size_t(h) * 3);
  if (FAILED(ink.analysis->CreateAlphaTexture(DWRITE_TEXTURE_CLEARTYPE_3x1, &b, bands.data(),
                                              UINT32(bands.size()))))
    return;
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* from = bands.data() + size_t(row) * size_t(w) * 3;
    uint8_t* to = mask->coverage.data() + size_t(b.top - mask->top + row) * size_t(mask->width) +
                  size_t(b.left - mask->left);
    for (int32_t col = 0; col < w; ++col, from += 3) {
      const uint8_t value = uint8_t((from[0] + from[1] + from[2] + 1) / 3);
      to[col] = std::max(to[col], value);
    }
  }
}

void AddStroke(const Stroke& s, TextMask* mask) {
  for (int32_t row = 0; row < mask->height; ++row) {
    const float rowCover = Overlap(float(mask->top + row), s.top, s.bottom);
    if (rowCover <= 0) continue;
    uint8_t* to = mask->coverage.data() + size_t(row) * size_t(mask->width);
    for (int32_t col = 0; col < mask->width; ++col) {
      const float cover = rowCover * Overlap(float(mask->left + col), s.left, s.right);
      to[col] = std::max(to[col], uint8_t(std::lround(cover * 255)));
    }
  }
}

// Rasterises the layout with its origin at (fractionX, fractionY) within a
// pixel; false when the mask would be too large or DirectWrite refused.
bool MakeMask(IDWriteTextLayout* layout, float fractionX, float fractionY, TextMask* mask) {
  mask->coverage.clear();
  mask->left = mask->top = mask->width = mask->height = 0;
  InkCollector ink;
  if (DWriteFactory() == nullptr || FAILED(layout->Draw(nullptr, &ink, fractionX, fractionY)))
    return false;
  bool any = false;
  double left = 0, top = 0, right = 0, bottom = 0;
  auto add = [&](double l, double t, double r, double b) {
    left = any ? std::min(left, l) : l;
    top = any ? std::min(top, t) : t;
    right = any ? std::max(right, r) : r;
    bottom = any ? std::max(bottom, b) : b;
    any = true;
  };
  for (const GlyphInk& g : ink.glyphs)
    add(g.bounds.left, g.bounds.top, g.bounds.right, g.bounds.bottom);
  for (const Stroke& s : ink.strokes)
    add(std::floor(s.left), std::floor(s.top), std::ceil(s.right), std::ceil(s.bottom));
  if (!any) return true;  // blanks only: nothing to fill
  if ((right - left) * (bottom - top) > double(kMaxMaskPixels)) return false;
  mask->left = int32_t(left);
  mask->top = int32_t(top);
  mask->width = int32_t(right - left);
  mask->height = int32_t(bottom - top);
  mask->coverage.assign(size_t(mask->width) * size_t(mask->height), 0);
  for (const GlyphInk& g : ink.glyphs) AddGlyphs(g, mask);
  for (const Stroke& s : ink.strokes) AddStroke(s, mask);
  return true;
}

}  // namespace

bool DrawLayoutMasked(D2DCanvas* canvas, ID2D1RenderTarget* target, IDWriteTextLayout* layout,
                      float x, float y, uint32_t argb, TextMask* mask) {
  if (layout == nullptr) return false;
  // The layout's origin on the surface: its pixel, and where within it.
  const double surfaceX = double(canvas->originX) + x, surfaceY = double(canvas->originY) + y;
  const double pixelX = std::floor(surfaceX), pixelY = std::floor(surfaceY);
  const float fractionX = float(surfaceX - pixelX), fractionY = float(surfaceY - pixelY);
  if (mask->fractionX != fractionX || mask->fractionY != fractionY) {
    mask->bitmap.Reset();
    mask->fractionX = fractionX;
    mask->fractionY = fractionY;
    if (!MakeMask(layout, fractionX, fractionY, mask)) mask->width = -1;
  }
  if (mask->width < 0) return false;
  if (mask->width == 0 || mask->height == 0) return true;

  if (!mask->bitmap || mask->bitmapFor != canvas->surface->serial || mask->bitmapArgb != argb) {
    mask->bitmap.Reset();
    const UINT32 largest = target->GetMaximumBitmapSize();
    if (UINT32(mask->width) > largest || UINT32(mask->height) > largest) return false;
    // The colour premultiplied by each pixel's coverage.
    std::vector<uint32_t> pixels(mask->coverage.size());
    const uint32_t alpha = argb >> 24;
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint32_t a = (alpha * mask->coverage[i] + 127) / 255;
      auto scaled = [a](uint32_t channel) { return (channel * a + 127) / 255; };
      pixels[i] = (a << 24) | (scaled((argb >> 16) & 0xFF) << 16) |
                  (scaled((argb >> 8) & 0xFF) << 8) | scaled(argb & 0xFF);
    }
    const D2D1_BITMAP_PROPERTIES properties = D2D1::BitmapProperties(
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
    if (FAILED(target->CreateBitmap(D2D1::SizeU(UINT32(mask->width), UINT32(mask->height)),
                                    pixels.data(), UINT32(mask->width) * 4, properties,
                                    mask->bitmap.Out())))
      return false;
    mask->bitmapFor = canvas->surface->serial;
    mask->bitmapArgb = argb;
  }
  // Back in the canvas's local space, on whole surface pixels: each mask
  // pixel covers exactly one pixel of the surface.
  const float destLeft = float(pixelX + mask->left - canvas->originX);
  const float destTop = float(pixelY + mask->top - canvas->originY);
  target->DrawBitmap(mask->bitmap.Get(),
                     D2D1::RectF(destLeft, destTop, destLeft + float(mask->width),
                                 destTop + float(mask->height)),
                     1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
  return true;
}

}  // namespace exdui::win32
