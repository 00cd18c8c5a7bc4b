// Pixel helpers of the tests: a view of 32-bit premultiplied ARGB pixels (a
// back buffer, an offscreen surface), colours read back unpremultiplied, and
// the usual questions asked of them.
#pragma once

#include <cstdint>
#include <string>

namespace test_shell {

struct Rgba {
  uint8_t r, g, b, a;
};

struct PixelView {
  const uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // bytes a row

  bool empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
  // The premultiplied word at (x, y); 0 outside the view.
  uint32_t Word(int32_t x, int32_t y) const;
  // Unpremultiplied colour at (x, y); all 0 outside the view.
  Rgba At(int32_t x, int32_t y) const;
};

// True when the pixel is within `tolerance` of the colour 0xAARRGGBB in
// every channel.
bool Near(Rgba pixel, uint32_t argb, int tolerance = 8);
std::string Describe(Rgba pixel);

// The smallest rectangle holding pixels that differ from `background` by
// more than `tolerance` in a channel; empty when none.
struct Box {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};
Box InkBox(const PixelView& view, uint32_t background, int tolerance);
// Number of pixels of the rectangle within `tolerance` of `argb`.
int CountNear(const PixelView& view, uint32_t argb, int tolerance, int32_t left, int32_t top,
              int32_t right, int32_t bottom);

}  // namespace test_shell
