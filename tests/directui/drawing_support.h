// Helpers of the drawing tests: an offscreen surface of the backend wrapped
// as a canvas, pixel reads, pictures encoded in memory, and the surface saved
// under the build tree when a pixel check fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "directui/backend/backend.h"
#include "directui/core/canvas.h"
#include "directui/include/exdui_export.h"
#include "tests/support/pixels.h"
#include "tests/support/png.h"

namespace drawing_test {

using test_shell::Rgba;

// A white (or transparent) surface with a canvas on it.
class Surface {
 public:
  Surface(int width, int height, uint32_t background = 0xFFFFFFFF);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  HEXHANDLE canvas() const { return canvas_; }
  exdui::BackendCanvas* target() const { return target_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Unpremultiplied colour of a pixel.
  Rgba At(int x, int y);
  // The smallest rectangle holding pixels that differ from `background`
  // by more than `tolerance` in a channel; empty (0,0,0,0) when none.
  using Ink = test_shell::Box;
  Ink InkBox(uint32_t background = 0xFFFFFFFF, int tolerance = 40);
  // Number of pixels close to `argb`.
  int CountNear(uint32_t argb, int tolerance, int left, int top, int right, int bottom);
  test_shell::PixelView View() const;

 private:
  int width_, height_;
  exdui::BackendSurface* surface_;
  exdui::BackendCanvas* target_;
  HEXHANDLE canvas_;
};

using test_shell::Describe;
using test_shell::Near;

// A picture of one colour, encoded as PNG (the test shell's writer) or JPEG
// (the backend platform's encoder: SDL_image or WIC).
using test_shell::SolidPng;
std::vector<uint8_t> SolidJpeg(int width, int height, uint32_t argb);

// True on Windows under wine, whose Direct2D fills shapes without
// anti-aliasing (real Windows anti-aliases them).
bool RunningUnderWine();

// UTF-16 from UTF-8 literals.
std::u16string U16(const char* utf8);

// A pixel the surface must show, within the usual tolerance.
struct PixelRow {
  int x, y;
  uint32_t argb;
};
void ExpectPixels(Surface& surface, std::initializer_list<PixelRow> rows);

// The client's chat font: 微软雅黑 at 18 pixels (or the family it falls back to).
HEXHANDLE ChatFont();

// What _canvas_calctextsize gives for a text in the chat font; the call
// itself is expected to succeed.
struct Measured {
  float width = -1, height = -1;
};
Measured Measure(HEXHANDLE canvas, const std::u16string& text, float maxWidth,
                 float maxHeight = 9999.0f, uint32_t format = 0);

}  // namespace drawing_test
