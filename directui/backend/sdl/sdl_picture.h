// The SDL backend's pictures: decoded by SDL2_image into premultiplied Cairo
// surfaces, shared by images and the brushes made from them.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>

#include "directui/backend/backend.h"

namespace exdui {

struct BackendPicture {
  cairo_surface_t* surface;  // CAIRO_FORMAT_ARGB32, premultiplied
  int32_t references;
};

BackendPicture* SdlPictureDecode(const uint8_t* data, size_t length);
BackendPicture* SdlPictureScale(BackendPicture* picture, int32_t width, int32_t height);
void SdlPictureSize(BackendPicture* picture, int32_t* width, int32_t* height);
BackendPicture* SdlPictureRetain(BackendPicture* picture);
void SdlPictureRelease(BackendPicture* picture);

}  // namespace exdui
