// The SDL backend's windows and input: SDL2 windows without the system
// frame, SDL events turned into the seam's event records, the cursor, mouse
// capture, text input and the clipboard.
#pragma once

#include "directui/backend/backend.h"

namespace exdui {

BackendWindow* SdlWindowCreate(const char16_t* title, int32_t titleLength, int32_t x, int32_t y,
                               int32_t width, int32_t height, BackendHitTest hitTest, void* owner);
void SdlWindowDestroy(BackendWindow* window);
void SdlWindowShow(BackendWindow* window, BackendShow how);
void SdlWindowSetResizable(BackendWindow* window, bool resizable, int32_t minWidth,
                           int32_t minHeight);
void SdlWindowPresent(BackendWindow* window, BackendSurface* backBuffer, const BackendRect* rects,
                      int32_t count);

bool SdlWaitEvent(BackendEvent* event, int32_t timeoutMs);
void SdlCaptureMouse(bool capture);
void SdlSetCursor(BackendCursor cursor);
void SdlReleaseCursors();
uint32_t SdlKeyModifiers();
void SdlStartTextInput(BackendWindow* window);
void SdlSetTextInputRect(BackendWindow* window, const BackendRect& caret);

// SDL's id of the window, for tests that push SDL events at it.
uint32_t SdlWindowId(const BackendWindow* window);

bool SdlClipboardSet(const char16_t* text, int32_t length);
int32_t SdlClipboardGet(char16_t* buffer, int32_t capacity);

}  // namespace exdui
