// The SDL backend's drawing: Cairo image surfaces as back buffers and
// offscreen targets, a Cairo context per canvas, and the shapes.
#pragma once

#include <cairo.h>

#include "directui/backend/backend.h"

namespace exdui {

struct BackendSurface {
  cairo_surface_t* surface;  // CAIRO_FORMAT_ARGB32, premultiplied
};

struct BackendCanvas {
  cairo_t* cr;
};

// Sets a colour 0xAARRGGBB as the context's source: the one place a colour
// becomes Cairo's.
void SetSourceArgb(cairo_t* cr, uint32_t argb);

BackendSurface* CairoSurfaceCreate(int32_t width, int32_t height);
void CairoSurfaceDestroy(BackendSurface* surface);
const uint32_t* CairoSurfacePixels(BackendSurface* surface, int32_t* width, int32_t* height,
                                   int32_t* stride);

BackendCanvas* CairoCanvasCreate(BackendSurface* surface);
void CairoCanvasDestroy(BackendCanvas* canvas);
void CairoCanvasSave(BackendCanvas* canvas);
void CairoCanvasRestore(BackendCanvas* canvas);
void CairoCanvasTranslate(BackendCanvas* canvas, double dx, double dy);
void CairoCanvasClipRect(BackendCanvas* canvas, double left, double top, double right,
                         double bottom);
void CairoCanvasClipRects(BackendCanvas* canvas, const BackendRect* rects, int32_t count);
void CairoCanvasClipExtents(BackendCanvas* canvas, double* left, double* top, double* right,
                            double* bottom);
void CairoCanvasClear(BackendCanvas* canvas, uint32_t argb);

void CairoFillRect(BackendCanvas* canvas, double left, double top, double right, double bottom,
                   const BackendPaint& paint);
void CairoFillRoundedRect(BackendCanvas* canvas, double left, double top, double right,
                          double bottom, double rx, double ry, const BackendPaint& paint);
void CairoStrokeRect(BackendCanvas* canvas, double left, double top, double right, double bottom,
                     double width, const BackendPaint& paint);
void CairoFillEllipse(BackendCanvas* canvas, double left, double top, double right, double bottom,
                      const BackendPaint& paint);
void CairoDrawLine(BackendCanvas* canvas, double x0, double y0, double x1, double y1, double width,
                   const BackendPaint& paint);

}  // namespace exdui
