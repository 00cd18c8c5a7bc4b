// Images: _img_createfrommemory decodes PNG and JPEG through SDL_image into a
// premultiplied Cairo surface; _img_scale makes a smoothly scaled copy.
#include "directui/backend/sdl/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>

#include "directui/core/handles.h"
#include "directui/include/exdui_export.h"

namespace exdui {
namespace {

// One premultiplied ARGB32 surface from a decoded SDL surface of the same size.
cairo_surface_t* SurfaceFromSdl(SDL_Surface* decoded) {
  // Converting to SDL_PIXELFORMAT_ARGB8888 gives packed 32-bit pixels with alpha in the top byte
  // when read as a native uint32_t. That is the same layout as Cairo's ARGB32, so the copy loop
  // only has to premultiply.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb == nullptr) return nullptr;
  // The surface takes the converted size. A size Cairo refuses, or a failed allocation, shows up
  // in the status and not as a null pointer, so the status is checked.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb->w, argb->h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    SDL_FreeSurface(argb);
    return nullptr;
  }
  // Cairo requires a flush before writing straight into the surface's memory, and
  // cairo_surface_mark_dirty after the writes. Without that pair, Cairo could keep using stale
  // cached data.
  cairo_surface_flush(surface);
  uint8_t* target = cairo_image_surface_get_data(surface);
  // Cairo's stride and SDL's pitch can differ, so each row is addressed through its own stride and
  // not as one flat block.
  const int targetStride = cairo_image_surface_get_stride(surface);
  // Locking makes argb->pixels readable for the copy; the surface is unlocked again before it is
  // freed.
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                         size_t(y) * argb->pitch);
    auto* to = reinterpret_cast<uint32_t*>(target + size_t(y) * targetStride);
    for (int x = 0; x < argb->w; ++x) {
      const uint32_t p = from[x];
      // Fully opaque pixels are copied unchanged, because multiplying by 255/255 changes nothing.
      // Every other pixel has each colour channel scaled by alpha.
      const uint32_t a = p >> 24;
      if (a == 255) {
        to[x] = p;
      } else {
        // Cairo wants colour premultiplied by alpha, rounded.
        auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
        // Worked example: alpha 128 and red 200 give (200*128+127)/255 = 25727/255 = 100. Alpha 0
        // turns every channel to 0.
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

// Takes ownership of the surface. If no handle can be added, both the surface and the Image are
// freed and 0 is returned, so callers must not touch the surface afterwards.
HEXHANDLE AddImage(cairo_surface_t* surface) {
  auto* image = new Image;
  image->surface = surface;
  image->width = cairo_image_surface_get_width(surface);
  image->height = cairo_image_surface_get_height(surface);
  const HEXHANDLE handle = HandleAdd(HandleKind::Image, image);
  if (handle == 0) {
    cairo_surface_destroy(surface);
    delete image;
  }
  return handle;
}

}  // namespace

const Image* ImageFromHandle(HEXHANDLE image) {
  return HandleAs<Image>(image, HandleKind::Image);
}

}  // namespace exdui

using namespace exdui;

// Returns 1 on success and 0 on failure. *phImg is cleared first, so every failure leaves it 0.
EXDUI_EXPORT int32_t _img_createfrommemory(const void* lpData, intptr_t dwLen, HEXHANDLE* phImg) {
  if (phImg == nullptr) return 0;
  *phImg = 0;
  // The INT_MAX bound is there because SDL_RWFromConstMem takes its size as an int.
  if (lpData == nullptr || dwLen <= 0 || dwLen > INT_MAX) return 0;
  const auto* data = static_cast<const uint8_t*>(lpData);
  PictureHeader header;
  // The header is read and its size checked before any decoding, so a picture over the caps is
  // refused without paying for the decode.
  if (!ReadPictureHeader(data, size_t(dwLen), &header)) return 0;
  if (!PictureSizeAllowed(header.width, header.height)) return 0;
  SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(dwLen));
  if (stream == nullptr) return 0;
  SDL_Surface* decoded =
      IMG_LoadTyped_RW(stream, 1, header.format == PictureFormat::Png ? "PNG" : "JPG");
  if (decoded == nullptr) return 0;
  // A decoder that disagrees with the header read a different picture.
  cairo_surface_t* surface = nullptr;
  // If the decoded size differs from the header size, surface stays null and the call fails.
  if (decoded->w == header.width && decoded->h == header.height) surface = SurfaceFromSdl(decoded);
  SDL_FreeSurface(decoded);
  if (surface == nullptr) return 0;
  *phImg = AddImage(surface);
  return *phImg != 0 ? 1 : 0;
}

// Builds a new image of dstWidth by dstHeight. The source image and its handle are left untouched.
EXDUI_EXPORT int32_t _img_scale(HEXHANDLE hImg, int32_t dstWidth, int32_t dstHeight,
                                HEXHANDLE* phImg) {
  if (phImg == nullptr) return 0;
  *phImg = 0;
  const Image* image = ImageFromHandle(hImg);
  if (image == nullptr || !PictureSizeAllowed(dstWidth, dstHeight)) return 0;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, dstWidth, dstHeight);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return 0;
  }
  cairo_t* cr = cairo_create(surface);
  // The context is scaled so that the source fills the target. For example, 100x50 scaled to
  // 200x25 gives factors of 2.0 and 0.5.
  cairo_scale(cr, double(dstWidth) / image->width, double(dstHeight) / image->height);
  cairo_set_source_surface(cr, image->surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Edge pixels continue outward, so the borders do not fade when enlarged.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  // SOURCE replaces the target pixels instead of blending over them, so alpha is copied as
  // sampled.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  *phImg = AddImage(surface);
  return *phImg != 0 ? 1 : 0;
}

// On an unknown handle both outputs are set to 0. A null output pointer is skipped in either case.
EXDUI_EXPORT int32_t _img_getsize(HEXHANDLE hImg, int32_t* lpWidth, int32_t* lpHeight) {
  const Image* image = ImageFromHandle(hImg);
  if (image == nullptr) {
    if (lpWidth != nullptr) *lpWidth = 0;
    if (lpHeight != nullptr) *lpHeight = 0;
    return 0;
  }
  if (lpWidth != nullptr) *lpWidth = image->width;
  if (lpHeight != nullptr) *lpHeight = image->height;
  return 1;
}

EXDUI_EXPORT int32_t _img_destroy(HEXHANDLE hImg) {
  Image* image = HandleAs<Image>(hImg, HandleKind::Image);
  if (image == nullptr) return 0;
  // The handle is removed before the memory is freed, so the handle no longer resolves to the
  // freed Image.
  HandleRemove(hImg);
  cairo_surface_destroy(image->surface);
  delete image;
  return 1;
}
