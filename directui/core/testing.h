// Hooks for the library's own tests and benchmarks (not exported).
#pragma once

#include <cstdint>

#include "directui/backend/backend.h"
#include "directui/include/exdui_abi.h"

namespace exdui {

// The window's back buffer as last composed (what the screen shows): 32-bit
// premultiplied ARGB words, `stride` bytes a row; null for a bad handle.
const uint32_t* BackBufferPixels(HEXHANDLE hExDui, int32_t* width, int32_t* height,
                                 int32_t* stride);
// Runs every pending paint of the window now and presents it.
void FlushForTesting(HEXHANDLE hExDui);
// Queues an input event for the window (a window or binding handle): the
// message loop takes it before the backend's own events and handles it
// exactly as one the backend's WaitEvent gave. The event's window is set to
// this one; its text (UTF-16) is copied. False for a bad handle or before
// Ex_Init.
bool PostEventForTesting(HEXHANDLE window, const BackendEvent& event);

}  // namespace exdui
