// Images: a backend picture behind an image handle, admitted only after its
// header showed it small enough to decode.
#pragma once

#include <cstdint>

#include "directui/backend/backend.h"
#include "directui/include/exdui_abi.h"

namespace exdui {

struct Image {
  BackendPicture* picture = nullptr;  // the image's own reference
  int32_t width = 0;
  int32_t height = 0;
};

// The image behind a live image handle, else null.
const Image* ImageFromHandle(HEXHANDLE image);

}  // namespace exdui
