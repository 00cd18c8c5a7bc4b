// Pictures: decoded once into a Cairo surface, after their header has shown
// that they are small enough to decode.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "directui/core/picture_header.h"
#include "directui/include/exdui_abi.h"

namespace exdui {

struct Image {
  cairo_surface_t* surface = nullptr;  // CAIRO_FORMAT_ARGB32, premultiplied
  int32_t width = 0;
  int32_t height = 0;
};

// The image behind a live image handle, else null.
const Image* ImageFromHandle(HEXHANDLE image);

}  // namespace exdui
