// Pictures of the seam, decoded by WIC.
#include "directui/backend/win32/wic_picture.h"
#include "directui/backend/win32/win32_objects.h"
#include "directui/backend/win32/win32_ops.h"
#include "directui/backend/win32/win32_session.h"
#include "directui/core/picture_header.h"

namespace exdui::win32 {
namespace {

// The core has checked the header's size against the caps; the header is
// read again here only to hold the decoder to the size it announced.
BackendPicture* PictureDecode(const uint8_t* data, size_t length) {
  // A null buffer, an unreadable header or a size outside the caps returns null before WIC
  // allocates anything.
  PictureHeader header;
  if (data == nullptr || !ReadPictureHeader(data, length, &header) ||
      !PictureSizeAllowed(header.width, header.height))
    return nullptr;
  // The count starts at one, held by the caller and given back through PictureRelease.
  auto* picture = new BackendPicture;
  if (!DecodePicture(data, length, header.width, header.height, &picture->picture)) {
    delete picture;
    return nullptr;
  }
  // Only a fully decoded picture is tracked, so EndSession never sees a half-made one.
  TrackPicture(picture);
  return picture;
}

BackendPicture* PictureScale(BackendPicture* from, int32_t width, int32_t height) {
  // A scaled size is held to the same caps as a decoded one.
  if (from == nullptr || !PictureSizeAllowed(width, height)) return nullptr;
  auto* picture = new BackendPicture;
  if (!ScalePicture(from->picture, width, height, &picture->picture)) {
    delete picture;
    return nullptr;
  }
  TrackPicture(picture);
  return picture;
}

void PictureSize(BackendPicture* picture, int32_t* width, int32_t* height) {
  // A null picture reports 0 by 0.
  if (width != nullptr) *width = picture != nullptr ? picture->picture.width : 0;
  if (height != nullptr) *height = picture != nullptr ? picture->picture.height : 0;
}

BackendPicture* PictureRetain(BackendPicture* picture) {
  // The count is atomic because pictures may be released on another thread.
  if (picture != nullptr) ++picture->references;
  return picture;
}

void PictureRelease(BackendPicture* picture) {
  // Only the last release frees the picture. It is forgotten before deletion so EndSession cannot
  // reach freed memory.
  if (picture == nullptr || --picture->references != 0) return;
  ForgetPicture(picture);
  delete picture;
}

}  // namespace

void FillPictureOps(BackendOps* ops) {
  ops->PictureDecode = PictureDecode;
  ops->PictureScale = PictureScale;
  ops->PictureSize = PictureSize;
  ops->PictureRetain = PictureRetain;
  ops->PictureRelease = PictureRelease;
}

}  // namespace exdui::win32
