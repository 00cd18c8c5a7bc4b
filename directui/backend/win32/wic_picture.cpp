/*
 * Decodes an encoded image held in memory into premultiplied 32-bit BGRA pixels through WIC, and
 * makes smoothly scaled copies of a decoded picture by drawing it on a Direct2D surface and
 * reading the pixels back. Decoding runs stream, decoder, first frame, format converter, pixel
 * copy. Any failing step returns false. The result is built in a local and moved into the output
 * only on success, so a failure leaves the caller's picture untouched.
 */
#include "directui/backend/win32/wic_picture.h"

#include <climits>

namespace exdui::win32 {

bool DecodePicture(const uint8_t* data, size_t length, int32_t headerWidth, int32_t headerHeight,
                   D2DPicture* picture) {
  IWICImagingFactory* wic = WicFactory();
  // InitializeFromMemory takes a DWORD size, so a longer buffer is refused rather than truncated.
  if (wic == nullptr || data == nullptr || length == 0 || length > UINT_MAX) return false;
  ComRef<IWICStream> stream;
  if (FAILED(wic->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(length))))
    return false;
  ComRef<IWICBitmapDecoder> decoder;
  if (FAILED(wic->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                          decoder.Out())))
    return false;
  ComRef<IWICBitmapFrameDecode> frame;
  UINT width = 0, height = 0;
  // Only frame 0 is read, so a multi-frame file gives its first frame.
  if (FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(frame->GetSize(&width, &height)))
    return false;
  // A decoder that disagrees with the header read a different picture.
  if (width != UINT(headerWidth) || height != UINT(headerHeight)) return false;
  ComRef<IWICFormatConverter> converter;
  if (FAILED(wic->CreateFormatConverter(converter.Out())) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return false;
  // Decode everything now: a truncated file fails here, not at its first paint.
  // The caps keep width * height * 4 far below UINT_MAX.
  D2DPicture made;
  // One uint32_t per pixel, so the buffer is four bytes per element. For example, 100 by 50 gives
  // 5000 elements, a stride of 400 and 20000 bytes.
  made.pixels.resize(size_t(width) * size_t(height));
  if (FAILED(converter->CopyPixels(nullptr, width * 4, UINT(made.pixels.size() * 4),
                                   reinterpret_cast<BYTE*>(made.pixels.data()))))
    return false;
  made.width = headerWidth;
  made.height = headerHeight;
  *picture = std::move(made);
  return true;
}

bool ScalePicture(const D2DPicture& from, int32_t width, int32_t height, D2DPicture* to) {
  // An empty source or a non-positive size is refused before any surface is made.
  if (from.pixels.empty() || width <= 0 || height <= 0) return false;
  D2DSurface surface;
  // The readback below must hold exactly width by height pixels, so a surface of any other size is
  // refused.
  if (!CreateSurface(width, height, &surface) || surface.width != width ||
      surface.height != height)
    return false;
  ComRef<ID2D1Bitmap> source;
  if (!MakeTargetBitmap(surface.target.Get(), from, source.Out())) return false;
  surface.target->BeginDraw();
  // Cleared to transparent so the copy's alpha comes only from the source bitmap.
  surface.target->Clear(D2D1::ColorF(0, 0, 0, 0));
  // The whole source is stretched over the whole target. For example, 200 by 100 drawn into 100 by
  // 50 halves each axis.
  surface.target->DrawBitmap(source.Get(), D2D1::RectF(0, 0, float(width), float(height)), 1.0f,
                             D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  if (FAILED(surface.target->EndDraw())) return false;
  D2DPicture made;
  if (!ReadSurfacePixels(surface, &made.pixels)) return false;
  made.width = width;
  made.height = height;
  *to = std::move(made);
  return true;
}

}  // namespace exdui::win32
