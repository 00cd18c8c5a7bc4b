// The Windows backend's record of the seam: Win32 windows and input, Direct2D
// drawing into WIC bitmaps, DirectWrite text, WIC pictures.
#include "directui/backend/win32/win32_ops.h"

namespace exdui {

const BackendOps& Backend() {
  static const BackendOps ops = [] {
    BackendOps made{};
    made.name = "win32";
    win32::FillWindowOps(&made);
    win32::FillDrawingOps(&made);
    win32::FillTextOps(&made);
    win32::FillPictureOps(&made);
    return made;
  }();
  return ops;
}

}  // namespace exdui
