#include "tests/directui/drawing_support.h"

#include <SDL.h>
#include <SDL_image.h>

#include "directui/core/utf.h"
#include "tests/support/failure_screenshot.h"

namespace drawing_test {

Surface::Surface(int width, int height, uint32_t background) : width_(width), height_(height) {
  const exdui::BackendOps& ops = exdui::Backend();
  surface_ = ops.SurfaceCreate(width, height);
  target_ = ops.CanvasCreate(surface_);
  ops.CanvasClear(target_, background);
  canvas_ = exdui::CanvasCreate(target_);
}

Surface::~Surface() {
  test_shell::SaveScreenshotIfFailed("drawing", View());
  exdui::CanvasDestroy(canvas_);
  exdui::Backend().CanvasDestroy(target_);
  exdui::Backend().SurfaceDestroy(surface_);
}

test_shell::PixelView Surface::View() const {
  test_shell::PixelView view;
  view.pixels = exdui::Backend().SurfacePixels(surface_, &view.width, &view.height, &view.stride);
  return view;
}

Rgba Surface::At(int x, int y) { return View().At(x, y); }

Surface::Ink Surface::InkBox(uint32_t background, int tolerance) {
  return test_shell::InkBox(View(), background, tolerance);
}

int Surface::CountNear(uint32_t argb, int tolerance, int left, int top, int right, int bottom) {
  return test_shell::CountNear(View(), argb, tolerance, left, top, right, bottom);
}

std::vector<uint8_t> SolidJpeg(int width, int height, uint32_t argb) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(surface, nullptr, argb | 0xFF000000u);
  std::vector<uint8_t> buffer(size_t(width) * height * 4 + 4096);
  SDL_RWops* stream = SDL_RWFromMem(buffer.data(), int(buffer.size()));
  std::vector<uint8_t> jpeg;
  if (IMG_SaveJPG_RW(surface, stream, 0, 95) == 0) {
    jpeg.assign(buffer.begin(), buffer.begin() + SDL_RWtell(stream));
  }
  SDL_RWclose(stream);
  SDL_FreeSurface(surface);
  return jpeg;
}

std::u16string U16(const char* utf8) { return exdui::Utf8ToUtf16(utf8); }

}  // namespace drawing_test
