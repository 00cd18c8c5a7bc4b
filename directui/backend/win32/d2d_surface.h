// Direct2D drawing into a software WIC bitmap, and putting that bitmap on a
// window with GDI. A Direct2D target on the window itself shows only black
// under wine, while the WIC path works there and on every Windows.
#pragma once

#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>

#include <cstdint>
#include <vector>

#include "directui/backend/win32/com_ref.h"

namespace exdui::win32 {

// The process's factories, made on first use (COM initialised on the way);
// null when the system lacks them.
ID2D1Factory* D2DFactory();
IWICImagingFactory* WicFactory();
IDWriteFactory* DWriteFactory();
// Releases the factories and ends this library's use of COM (the backend's
// Quit, once everything made from them is gone); the next use makes them again.
void ReleaseFactories();

// A premultiplied 32-bit BGRA bitmap (in memory the same words as 0xAARRGGBB)
// and the Direct2D target drawing into it.
struct D2DSurface {
  ComRef<IWICBitmap> bitmap;
  ComRef<ID2D1RenderTarget> target;
  int32_t width = 0;
  int32_t height = 0;
  // Tells targets apart for the resources made for one of them (bitmaps).
  uint64_t serial = 0;
  // One solid brush recoloured for each use: making a brush a call costs
  // more than most shapes.
  ComRef<ID2D1SolidColorBrush> solid;
};

// The surface's solid brush in the colour; null when Direct2D refuses.
ID2D1SolidColorBrush* SolidBrush(D2DSurface* surface, uint32_t argb);

// Sides are clamped to 1..16384. False when the system refuses.
bool CreateSurface(int32_t width, int32_t height, D2DSurface* surface);
void DestroySurface(D2DSurface* surface);

// Copies the pixels out, one 0xAARRGGBB word a pixel, row after row. Only
// valid outside BeginDraw/EndDraw.
bool ReadSurfacePixels(const D2DSurface& surface, std::vector<uint32_t>* pixels);

// Puts pixels read by ReadSurfacePixels back into a surface of the same size
// (outside BeginDraw/EndDraw).
bool WriteSurfacePixels(D2DSurface* surface, const std::vector<uint32_t>& pixels);

// Copies the area (surface coordinates) to the same place on the device
// context with GDI.
void PresentSurface(const D2DSurface& surface, HDC dc, const RECT& area);

}  // namespace exdui::win32
