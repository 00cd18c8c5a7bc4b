// _img_createfrommemory reads the header and walks the file before anything
// is decoded, so that every backend refuses the same pictures; the decoding
// and scaling are the backend's.
#include "directui/core/image.h"

#include <climits>

#include "directui/core/handles.h"
#include "directui/core/picture_header.h"
#include "directui/include/exdui_export.h"

namespace exdui {
namespace {

// Takes over the caller's picture reference and reads its size from the backend once. If the
// handle table is full, it releases the picture and frees the record, and returns 0 so the caller
// reports failure.
HEXHANDLE AddImage(BackendPicture* picture) {
  auto* image = new Image;
  image->picture = picture;
  Backend().PictureSize(picture, &image->width, &image->height);
  const HEXHANDLE handle = HandleAdd(HandleKind::Image, image);
  if (handle == 0) {
    Backend().PictureRelease(picture);
    delete image;
  }
  return handle;
}

}  // namespace

// Gives a read-only view. Only _img_destroy looks the handle up as mutable, because it frees the
// record.
const Image* ImageFromHandle(HEXHANDLE image) {
  return HandleAs<Image>(image, HandleKind::Image);
}

}  // namespace exdui

using namespace exdui;

// *phImg is zeroed before any other check, so every refusal leaves it 0. The header and size limit
// are checked before the backend decodes anything, so an oversized picture is refused before it is
// decoded.
EXDUI_EXPORT int32_t _img_createfrommemory(const void* lpData, intptr_t dwLen, HEXHANDLE* phImg) {
  if (phImg == nullptr) return 0;
  *phImg = 0;
  if (lpData == nullptr || dwLen <= 0 || dwLen > INT_MAX) return 0;
  const auto* data = static_cast<const uint8_t*>(lpData);
  PictureHeader header;
  if (!ReadPictureHeader(data, size_t(dwLen), &header)) return 0;
  if (!PictureSizeAllowed(header.width, header.height)) return 0;
  BackendPicture* picture = Backend().PictureDecode(data, size_t(dwLen));
  if (picture == nullptr) return 0;
  // A decoder that disagrees with the header read a different picture.
  int32_t width = 0, height = 0;
  Backend().PictureSize(picture, &width, &height);
  if (width != header.width || height != header.height) {
    Backend().PictureRelease(picture);
    return 0;
  }
  *phImg = AddImage(picture);
  return *phImg != 0 ? 1 : 0;
}

// The scaled picture gets its own handle; the source image is left unchanged and stays live.
EXDUI_EXPORT int32_t _img_scale(HEXHANDLE hImg, int32_t dstWidth, int32_t dstHeight,
                                HEXHANDLE* phImg) {
  if (phImg == nullptr) return 0;
  *phImg = 0;
  const Image* image = ImageFromHandle(hImg);
  if (image == nullptr || !PictureSizeAllowed(dstWidth, dstHeight)) return 0;
  BackendPicture* picture = Backend().PictureScale(image->picture, dstWidth, dstHeight);
  if (picture == nullptr) return 0;
  *phImg = AddImage(picture);
  return *phImg != 0 ? 1 : 0;
}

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

// The handle is retired before the picture and record are freed, so a later lookup of hImg returns
// null rather than the freed Image.
EXDUI_EXPORT int32_t _img_destroy(HEXHANDLE hImg) {
  Image* image = HandleAs<Image>(hImg, HandleKind::Image);
  if (image == nullptr) return 0;
  HandleRemove(hImg);
  Backend().PictureRelease(image->picture);
  delete image;
  return 1;
}
