// A small PNG writer for the tests: failure screenshots and pictures made in
// memory, with no drawing library behind it (stored, uncompressed blocks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pixels.h"

namespace test_shell {

// 0xAARRGGBB with each colour multiplied by alpha, as the pixel views hold it.
uint32_t Premultiply(uint32_t argb);
// The view's pixels as an 8-bit RGBA PNG, colours unpremultiplied.
std::vector<uint8_t> EncodePng(const PixelView& view);
// A picture whose pixel (x, y) has the colour colourAt(x, y), 0xAARRGGBB.
template <class ColourAt>
std::vector<uint8_t> PicturePng(int32_t width, int32_t height, ColourAt colourAt) {
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) pixels[size_t(y) * width + x] = Premultiply(colourAt(x, y));
  return EncodePng(PixelView{pixels.data(), width, height, width * 4});
}
// A picture of one colour 0xAARRGGBB.
std::vector<uint8_t> SolidPng(int32_t width, int32_t height, uint32_t argb);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace test_shell
