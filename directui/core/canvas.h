// Canvas handles: what the _canvas_* operations draw on, wrapping a backend
// canvas the painting code prepared.
#pragma once

#include "directui/backend/backend.h"
#include "directui/include/exdui_abi.h"

namespace exdui {

// Gives the backend canvas a handle; the canvas stays the caller's.
HEXHANDLE CanvasCreate(BackendCanvas* canvas);
void CanvasDestroy(HEXHANDLE canvas);
// The backend canvas behind a live canvas handle, else null.
BackendCanvas* CanvasTarget(HEXHANDLE canvas);

}  // namespace exdui
