// JPEG pictures for the drawing tests, encoded by WIC.
#include <windows.h>
#include <objidl.h>
#include <wincodec.h>

#include "directui/backend/win32/d2d_surface.h"
#include "tests/directui/drawing_support.h"

namespace drawing_test {

std::vector<uint8_t> SolidJpeg(int width, int height, uint32_t argb) {
  using exdui::win32::ComRef;
  // Each step below can fail, from a null factory through the frame setup. On any failure the
  // function returns the still-empty vector, and the ComRef members release whatever was created.
  IWICImagingFactory* wic = exdui::win32::WicFactory();
  std::vector<uint8_t> jpeg;
  // CreateStreamOnHGlobal with a null handle allocates growable memory. With TRUE the stream frees
  // it on release, so the bytes must be copied out before the stream goes.
  ComRef<IStream> stream;
  ComRef<IWICBitmapEncoder> encoder;
  ComRef<IWICBitmapFrameEncode> frame;
  if (wic == nullptr || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) ||
      FAILED(wic->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.Out())) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Out(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(UINT(width), UINT(height))))
    return jpeg;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  frame->SetPixelFormat(&format);
  // Each row of three bytes per pixel is rounded up to a multiple of four. For example, width 5
  // gives 15 bytes, stored as a stride of 16.
  const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> rows(stride * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = rows.data() + size_t(y) * stride + size_t(x) * 3;
      // In BGR order the low byte of argb is blue, then green, then red. The alpha byte is
      // dropped.
      p[0] = uint8_t(argb);
      p[1] = uint8_t(argb >> 8);
      p[2] = uint8_t(argb >> 16);
    }
  // The frame is committed before the encoder, which finishes the JPEG in the stream.
  if (FAILED(frame->WritePixels(UINT(height), UINT(stride), UINT(rows.size()), rows.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit()))
    return jpeg;
  HGLOBAL memory = nullptr;
  STATSTG stat{};
  if (FAILED(GetHGlobalFromStream(stream.Get(), &memory)) ||
      FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
    return jpeg;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
  // The stream's own size from Stat, not the memory block's, bounds the copy.
  if (bytes != nullptr) jpeg.assign(bytes, bytes + stat.cbSize.QuadPart);
  GlobalUnlock(memory);
  return jpeg;
}

}  // namespace drawing_test
