// Pictures: PNG and JPEG decoded through SDL_image into a premultiplied Cairo
// surface; a smoothly scaled copy made with Cairo's good filter. The core has
// already read the header and refused pictures beyond the caps.
#include "directui/backend/sdl/sdl_picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>

namespace exdui {
namespace {

// One premultiplied ARGB32 surface from a decoded SDL surface of the same size.
cairo_surface_t* SurfaceFromSdl(SDL_Surface* decoded) {
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb == nullptr) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb->w, argb->h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    SDL_FreeSurface(argb);
    return nullptr;
  }
  cairo_surface_flush(surface);
  uint8_t* target = cairo_image_surface_get_data(surface);
  const int targetStride = cairo_image_surface_get_stride(surface);
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                         size_t(y) * argb->pitch);
    auto* to = reinterpret_cast<uint32_t*>(target + size_t(y) * targetStride);
    for (int x = 0; x < argb->w; ++x) {
      const uint32_t p = from[x];
      const uint32_t a = p >> 24;
      if (a == 255) {
        to[x] = p;
      } else {
        // Cairo wants colour premultiplied by alpha, rounded.
        auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
        to[x] =
            (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
      }
    }
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Only PNG and JPEG reach the decoder; which one, the signature tells.
const char* DecoderFor(const uint8_t* data, size_t length) {
  if (length >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
    return "PNG";
  if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return "JPG";
  return nullptr;
}

}  // namespace

BackendPicture* SdlPictureDecode(const uint8_t* data, size_t length) {
  if (data == nullptr || length == 0 || length > INT_MAX) return nullptr;
  const char* decoder = DecoderFor(data, length);
  if (decoder == nullptr) return nullptr;
  SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(length));
  if (stream == nullptr) return nullptr;
  SDL_Surface* decoded = IMG_LoadTyped_RW(stream, 1, decoder);
  if (decoded == nullptr) return nullptr;
  cairo_surface_t* surface = SurfaceFromSdl(decoded);
  SDL_FreeSurface(decoded);
  if (surface == nullptr) return nullptr;
  return new BackendPicture{surface, 1};
}

BackendPicture* SdlPictureScale(BackendPicture* picture, int32_t width, int32_t height) {
  if (picture == nullptr || width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  int32_t fromWidth = 0, fromHeight = 0;
  SdlPictureSize(picture, &fromWidth, &fromHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, double(width) / fromWidth, double(height) / fromHeight);
  cairo_set_source_surface(cr, picture->surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Edge pixels continue outward, so the borders do not fade when enlarged.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return new BackendPicture{surface, 1};
}

void SdlPictureSize(BackendPicture* picture, int32_t* width, int32_t* height) {
  *width = picture != nullptr ? cairo_image_surface_get_width(picture->surface) : 0;
  *height = picture != nullptr ? cairo_image_surface_get_height(picture->surface) : 0;
}

BackendPicture* SdlPictureRetain(BackendPicture* picture) {
  if (picture != nullptr) ++picture->references;
  return picture;
}

void SdlPictureRelease(BackendPicture* picture) {
  if (picture == nullptr || --picture->references > 0) return;
  cairo_surface_destroy(picture->surface);
  delete picture;
}

}  // namespace exdui
