#include "directui/backend/win32/d2d_surface.h"

#include <algorithm>
#include <cstring>

namespace exdui::win32 {
namespace {

constexpr int32_t kMaxSurfaceSide = 16384;

struct Factories {
  bool comStarted = false;  // this library's CoInitializeEx, to be balanced
  ComRef<ID2D1Factory> d2d;
  ComRef<IWICImagingFactory> wic;
  ComRef<IDWriteFactory> dwrite;
};

// Made on first use and deleted by ReleaseFactories; never released by a
// static destructor, which would run at library unload, after the system's
// own libraries may have been torn down.
Factories* g_factories = nullptr;

Factories& TheFactories() {
  if (g_factories == nullptr) {
    g_factories = new Factories;
    // The WIC factory is a COM class; a thread that already chose another
    // apartment model keeps it (RPC_E_CHANGED_MODE is fine for us).
    g_factories->comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                      reinterpret_cast<void**>(g_factories->d2d.Out()));
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                     __uuidof(IWICImagingFactory),
                     reinterpret_cast<void**>(g_factories->wic.Out()));
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                        reinterpret_cast<IUnknown**>(g_factories->dwrite.Out()));
  }
  return *g_factories;
}

}  // namespace

ID2D1Factory* D2DFactory() { return TheFactories().d2d.Get(); }
IWICImagingFactory* WicFactory() { return TheFactories().wic.Get(); }
IDWriteFactory* DWriteFactory() { return TheFactories().dwrite.Get(); }

void ReleaseFactories() {
  if (g_factories == nullptr) return;
  const bool comStarted = g_factories->comStarted;
  delete g_factories;  // the factories go while COM is still up
  g_factories = nullptr;
  if (comStarted) CoUninitialize();
}

bool CreateSurface(int32_t width, int32_t height, D2DSurface* surface) {
  if (D2DFactory() == nullptr || WicFactory() == nullptr) return false;
  width = std::clamp(width, 1, kMaxSurfaceSide);
  height = std::clamp(height, 1, kMaxSurfaceSide);
  D2DSurface made;
  if (FAILED(WicFactory()->CreateBitmap(UINT(width), UINT(height), GUID_WICPixelFormat32bppPBGRA,
                                        WICBitmapCacheOnDemand, made.bitmap.Out())))
    return false;
  // Software rendering at 96 DPI: one unit is one pixel, on every machine.
  const D2D1_RENDER_TARGET_PROPERTIES properties = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_SOFTWARE,
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
  if (FAILED(D2DFactory()->CreateWicBitmapRenderTarget(made.bitmap.Get(), properties,
                                                       made.target.Out())))
    return false;
  made.target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  // Greyscale text looks the same on every screen and matches the other backend.
  made.target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
  static uint64_t lastSerial = 0;
  made.serial = ++lastSerial;
  made.width = width;
  made.height = height;
  *surface = std::move(made);
  return true;
}

ID2D1SolidColorBrush* SolidBrush(D2DSurface* surface, uint32_t argb) {
  const D2D1_COLOR_F colour = D2D1::ColorF(((argb >> 16) & 0xFF) / 255.0f,
                                           ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                                           (argb >> 24) / 255.0f);
  if (!surface->solid) {
    if (FAILED(surface->target->CreateSolidColorBrush(colour, surface->solid.Out()))) return nullptr;
  } else {
    surface->solid->SetColor(colour);
  }
  return surface->solid.Get();
}

void DestroySurface(D2DSurface* surface) { *surface = D2DSurface{}; }

bool ReadSurfacePixels(const D2DSurface& surface, std::vector<uint32_t>* pixels) {
  if (!surface.bitmap) return false;
  const WICRect whole{0, 0, surface.width, surface.height};
  ComRef<IWICBitmapLock> lock;
  if (FAILED(surface.bitmap->Lock(&whole, WICBitmapLockRead, lock.Out()))) return false;
  UINT stride = 0, size = 0;
  BYTE* data = nullptr;
  if (FAILED(lock->GetStride(&stride)) || FAILED(lock->GetDataPointer(&size, &data))) return false;
  pixels->resize(size_t(surface.width) * size_t(surface.height));
  for (int32_t y = 0; y < surface.height; ++y)
    std::memcpy(pixels->data() + size_t(y) * size_t(surface.width), data + size_t(y) * stride,
                size_t(surface.width) * 4);
  return true;
}

bool WriteSurfacePixels(D2DSurface* surface, const std::vector<uint32_t>& pixels) {
  if (!surface->target || pixels.size() != size_t(surface->width) * size_t(surface->height))
    return false;
  // Drawn through the target: a target keeps its own copy of the pixels,
  // which would overwrite anything written into the WIC bitmap directly.
  ComRef<ID2D1Bitmap> bitmap;
  const D2D1_BITMAP_PROPERTIES properties = D2D1::BitmapProperties(
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
  if (FAILED(surface->target->CreateBitmap(
          D2D1::SizeU(UINT32(surface->width), UINT32(surface->height)), pixels.data(),
          UINT32(surface->width) * 4, properties, bitmap.Out())))
    return false;
  const D2D1_RECT_F whole = D2D1::RectF(0, 0, float(surface->width), float(surface->height));
  surface->target->BeginDraw();
  surface->target->SetTransform(D2D1::Matrix3x2F::Identity());
  // Premultiplied pixels over transparent black are those pixels exactly.
  surface->target->Clear(D2D1::ColorF(0, 0, 0, 0));
  surface->target->DrawBitmap(bitmap.Get(), whole, 1.0f,
                              D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, whole);
  return SUCCEEDED(surface->target->EndDraw());
}

void PresentSurface(const D2DSurface& surface, HDC dc, const RECT& area) {
  if (!surface.bitmap || dc == nullptr) return;
  const RECT r{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
               std::min<LONG>(area.right, surface.width),
               std::min<LONG>(area.bottom, surface.height)};
  if (r.right <= r.left || r.bottom <= r.top) return;
  const WICRect rows{0, r.top, surface.width, r.bottom - r.top};
  ComRef<IWICBitmapLock> lock;
  if (FAILED(surface.bitmap->Lock(&rows, WICBitmapLockRead, lock.Out()))) return;
  UINT stride = 0, size = 0;
  BYTE* data = nullptr;
  if (FAILED(lock->GetStride(&stride)) || FAILED(lock->GetDataPointer(&size, &data))) return;
  // The rows as a top-down DIB; the window is opaque, so premultiplied
  // pixels are the colours to show.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = LONG(stride / 4);
  info.bmiHeader.biHeight = -(r.bottom - r.top);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, r.left, r.top, DWORD(r.right - r.left), DWORD(r.bottom - r.top), r.left, 0,
                    0, UINT(r.bottom - r.top), data, &info, DIB_RGB_COLORS);
}

}  // namespace exdui::win32
