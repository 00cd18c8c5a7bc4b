// Pictures decoded by WIC from memory. The caller has read the header and
// checked its size against the caps first: the decoder would otherwise
// allocate whatever a header claims.
#pragma once

#include <cstddef>
#include <cstdint>

#include "directui/backend/win32/d2d_canvas.h"

namespace exdui::win32 {

// Decodes a PNG or JPEG into premultiplied BGRA. False, with nothing kept,
// when WIC cannot decode it or the decoded size differs from the header's.
bool DecodePicture(const uint8_t* data, size_t length, int32_t headerWidth, int32_t headerHeight,
                   D2DPicture* picture);
// A smoothly scaled copy (sizes already checked against the caps).
bool ScalePicture(const D2DPicture& from, int32_t width, int32_t height, D2DPicture* to);

}  // namespace exdui::win32
