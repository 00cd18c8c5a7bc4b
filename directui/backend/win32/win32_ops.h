// Each part of the Windows backend fills its share of the seam's record.
#pragma once

#include "directui/backend/backend.h"

namespace exdui::win32 {

void FillDrawingOps(BackendOps* ops);   // surfaces, canvases, shapes
void FillTextOps(BackendOps* ops);      // fonts, texts, edit lines
void FillPictureOps(BackendOps* ops);   // WIC pictures
void FillWindowOps(BackendOps* ops);    // windows, input, IME, clipboard, clock

}  // namespace exdui::win32
