/*
 * Wraps an offscreen backend surface as a canvas handle for drawing tests, reads its pixels back
 * through the test shell helpers, and supplies the text helpers those tests share. The constructor
 * creates the surface, a backend canvas drawing onto it, clears it to the background, then wraps
 * that backend canvas in a canvas handle. Every pixel query goes through View(), which asks the
 * backend for the pixel memory on each call, so it sees whatever has been drawn up to then.
 */
#include "tests/directui/drawing_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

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
  // The screenshot comes first because View() reads the surface, and the teardown runs in reverse
  // order of creation: handle, then backend canvas, then surface.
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

bool RunningUnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // True only when ntdll is loaded and exports wine_get_version.
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

std::u16string U16(const char* utf8) { return exdui::Utf8ToUtf16(utf8); }

void ExpectPixels(Surface& surface, std::initializer_list<PixelRow> rows) {
  for (const PixelRow& row : rows) {
    const auto pixel = surface.At(row.x, row.y);
    EXPECT_TRUE(Near(pixel, row.argb))
        << "at (" << row.x << ", " << row.y << "): " << Describe(pixel);
  }
}

HEXHANDLE ChatFont() {
  // A function-local static, so the font is created on the first call and every later call returns
  // that same handle.
  static const HEXHANDLE font = _font_createfromfamily(U16("微软雅黑").c_str(), 18, 0);
  return font;
}

Measured Measure(HEXHANDLE canvas, const std::u16string& text, float maxWidth, float maxHeight,
                 uint32_t format) {
  Measured m;
  // A return of 1 is the success the header promises; m keeps its -1 defaults when nothing is
  // written.
  EXPECT_EQ(_canvas_calctextsize(canvas, ChatFont(), text.c_str(), -1, format, 0, maxWidth,
                                 maxHeight, &m.width, &m.height),
            1);
  return m;
}

}  // namespace drawing_test
