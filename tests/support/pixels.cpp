/*
 * Reads a PixelView's pixels as premultiplied words or as unpremultiplied colours, and answers the
 * questions tests ask of them. Word checks the bounds and copies four bytes from y * stride + x *
 * 4. At builds on Word, and Near compares a colour with an ARGB value. InkBox and CountNear walk
 * the view through At and Near.
 */
#include "tests/support/pixels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace test_shell {

uint32_t PixelView::Word(int32_t x, int32_t y) const {
  if (empty() || x < 0 || y < 0 || x >= width || y >= height) return 0;
  uint32_t word;
  // memcpy reads the word without assuming the row start is aligned, since stride counts bytes
  // rather than words.
  std::memcpy(&word, reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * stride + size_t(x) * 4,
              4);
  return word;
}

Rgba PixelView::At(int32_t x, int32_t y) const {
  const uint32_t p = Word(x, y);
  const uint32_t a = p >> 24;
  auto un = [a](uint32_t c) {
    // Undoes premultiplication with rounding and clamps at 255: for a = 128 and c = 64, (64 * 255
    // + 64) / 128 = 128; a zero alpha gives 0.
    return uint8_t(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
  };
  return Rgba{un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), uint8_t(a)};
}

bool Near(Rgba pixel, uint32_t argb, int tolerance) {
  auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
  return close(pixel.a, int(argb >> 24)) && close(pixel.r, int((argb >> 16) & 0xFF)) &&
         close(pixel.g, int((argb >> 8) & 0xFF)) && close(pixel.b, int(argb & 0xFF));
}

std::string Describe(Rgba p) {
  char text[64];
  std::snprintf(text, sizeof text, "ARGB %02X%02X%02X%02X", p.a, p.r, p.g, p.b);
  return text;
}

Box InkBox(const PixelView& view, uint32_t background, int tolerance) {
  // Starts inverted, with left at width and right at 0, so the first ink pixel sets every edge;
  // right and bottom are exclusive.
  Box box{view.width, view.height, 0, 0};
  for (int32_t y = 0; y < view.height; ++y)
    for (int32_t x = 0; x < view.width; ++x) {
      if (Near(view.At(x, y), background, tolerance)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  // When no pixel differed, right stayed 0 and the empty Box is returned.
  if (box.right <= box.left) return Box{};
  return box;
}

int CountNear(const PixelView& view, uint32_t argb, int tolerance, int32_t left, int32_t top,
              int32_t right, int32_t bottom) {
  int n = 0;
  // The rectangle is clipped to the view, so parts outside it count nothing; right and bottom are
  // exclusive.
  for (int32_t y = std::max(top, 0); y < std::min(bottom, view.height); ++y)
    for (int32_t x = std::max(left, 0); x < std::min(right, view.width); ++x)
      n += Near(view.At(x, y), argb, tolerance) ? 1 : 0;
  return n;
}

}  // namespace test_shell
