// The SDL backend: SDL2 windows, input, IME and clipboard; Cairo drawing;
// Pango text; SDL2_image pictures, filled into the seam's one record.
#pragma once

#include "directui/backend/backend.h"

namespace exdui {

const BackendOps& SdlBackend();

}  // namespace exdui
