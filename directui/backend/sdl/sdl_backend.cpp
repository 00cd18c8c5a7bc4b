// The SDL backend's record of operations, and starting and stopping SDL.
#include "directui/backend/sdl/sdl_backend.h"

#include <SDL.h>

#include <string>

#include "directui/backend/sdl/cairo_canvas.h"
#include "directui/backend/sdl/pango_text.h"
#include "directui/backend/sdl/sdl_picture.h"
#include "directui/backend/sdl/sdl_window.h"

namespace exdui {
namespace {

// SDL falls back to its offscreen or dummy driver when no display answers,
// which makes windows nobody can see and a client that waits forever. Those
// drivers are used only when asked for by name (SDL_VIDEODRIVER); otherwise
// every other driver is tried in SDL's own order.
void RestrictToVisibleVideoDrivers() {
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) return;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy") continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

bool SdlInit() {
  // The library shows the IME's composition itself, inside the edit box.
  // Present through the plain window surface: the software back buffer gains
  // nothing from a GL renderer, which is slower to start and to present.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  RestrictToVisibleVideoDrivers();
  return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

void SdlQuit() {
  SdlReleaseCursors();
  SDL_StopTextInput();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

const char* SdlLastError() { return SDL_GetError(); }

uint64_t SdlTicks() { return SDL_GetTicks64(); }

}  // namespace

const BackendOps& SdlBackend() {
  static const BackendOps ops = {
      .name = "sdl",
      .Init = SdlInit,
      .Quit = SdlQuit,
      .LastError = SdlLastError,
      .Ticks = SdlTicks,
      .WindowCreate = SdlWindowCreate,
      .WindowDestroy = SdlWindowDestroy,
      .WindowShow = SdlWindowShow,
      .WindowSetResizable = SdlWindowSetResizable,
      .WindowPresent = SdlWindowPresent,
      .WaitEvent = SdlWaitEvent,
      .CaptureMouse = SdlCaptureMouse,
      .SetCursor = SdlSetCursor,
      .KeyModifiers = SdlKeyModifiers,
      .StartTextInput = SdlStartTextInput,
      .SetTextInputRect = SdlSetTextInputRect,
      .ClipboardSet = SdlClipboardSet,
      .ClipboardGet = SdlClipboardGet,
      .SurfaceCreate = CairoSurfaceCreate,
      .SurfaceDestroy = CairoSurfaceDestroy,
      .SurfacePixels = CairoSurfacePixels,
      .CanvasCreate = CairoCanvasCreate,
      .CanvasDestroy = CairoCanvasDestroy,
      .CanvasSave = CairoCanvasSave,
      .CanvasRestore = CairoCanvasRestore,
      .CanvasTranslate = CairoCanvasTranslate,
      .CanvasClipRect = CairoCanvasClipRect,
      .CanvasClipRects = CairoCanvasClipRects,
      .CanvasClipExtents = CairoCanvasClipExtents,
      .CanvasClear = CairoCanvasClear,
      .FillRect = CairoFillRect,
      .FillRoundedRect = CairoFillRoundedRect,
      .StrokeRect = CairoStrokeRect,
      .FillEllipse = CairoFillEllipse,
      .DrawLine = CairoDrawLine,
      .FontCreate = PangoFontCreate,
      .FontDestroy = PangoFontDestroy,
      .MeasureText = PangoMeasureText,
      .DrawText = PangoDrawText,
      .LineCreate = PangoLineCreate,
      .LineDestroy = PangoLineDestroy,
      .LineSize = PangoLineSize,
      .LineCaretX = PangoLineCaretX,
      .LineHitTest = PangoLineHitTest,
      .LineRanges = PangoLineRanges,
      .LineDraw = PangoLineDraw,
      .PictureDecode = SdlPictureDecode,
      .PictureScale = SdlPictureScale,
      .PictureSize = SdlPictureSize,
      .PictureRetain = SdlPictureRetain,
      .PictureRelease = SdlPictureRelease,
  };
  return ops;
}

// This build of the library draws through SDL.
const BackendOps& Backend() { return SdlBackend(); }

}  // namespace exdui
