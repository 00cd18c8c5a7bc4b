// Pictures for the seam's tests, encoded here so that no backend's own
// encoder is needed: PNGs of one colour, stored without compression.
#pragma once

#include <cstdint>
#include <vector>

namespace seam_pictures {

// A width x height PNG (8-bit RGBA) of one 0xAARRGGBB colour.
std::vector<uint8_t> SolidPng(int width, int height, uint32_t argb);

}  // namespace seam_pictures
