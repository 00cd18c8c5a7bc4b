// The transcript-like scene the drawing benchmarks repaint, the way the
// client paints its transcript: for every entry measure the text, fill a
// rounded bubble, draw the text in it and fill a 30 x 30 circle with an image
// brush, into a 580-pixel-wide object scrolled to the bottom of its content,
// with only the visible 388 pixels inside the clip. Shared by the benchmarks
// of both backends.
#pragma once

#include <string>
#include <vector>

#include "directui/backend/backend.h"
#include "directui/core/canvas.h"
#include "directui/include/exdui_export.h"
#include "tests/support/pixels.h"
#include "tests/support/png.h"

namespace bench_scene {


constexpr int kWidth = 580;
constexpr int kViewHeight = 388;

struct Entry {
  std::u16string text;
  int kind;  // 0 own (right), 1 the bot's (left)
};

inline std::u16string Ascii(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}

inline std::vector<Entry> OrdinaryEntries(int count) {
  static const char* const kWords[] = {"hello", "how",  "are", "you", "today", "the", "weather",
                                       "is",    "nice", "and", "we",  "could", "go",  "outside"};
  std::vector<Entry> entries;
  for (int i = 0; i < count; ++i) {
    std::string text = "#";
    text.append(std::to_string(i));
    for (int w = 0; w < 3 + (i * 7) % 25; ++w) {
      text.push_back(' ');
      text.append(kWords[(i + w * 3) % 14]);
    }
    std::u16string u = Ascii(text);
    if (i % 5 == 4) u += u" 你好，今天天气很好。";
    entries.push_back({u, i % 2});
  }
  return entries;
}

// An offscreen surface of the backend with a canvas handle on it, for
// measuring (a handle reads its clip once: drawing gets a handle per paint).
struct OffscreenCanvas {
  exdui::BackendSurface* surface;
  exdui::BackendCanvas* target;
  HEXHANDLE canvas;
  OffscreenCanvas(int width, int height)
      : surface(exdui::Backend().SurfaceCreate(width, height)),
        target(exdui::Backend().CanvasCreate(surface)),
        canvas(exdui::CanvasCreate(target)) {}
  ~OffscreenCanvas() {
    exdui::CanvasDestroy(canvas);
    exdui::Backend().CanvasDestroy(target);
    exdui::Backend().SurfaceDestroy(surface);
  }
};

class Scene {
 public:
  explicit Scene(std::vector<Entry> entries) : entries_(std::move(entries)) {
    font_ = _font_createfromfamily(u"微软雅黑", 18, 0);
    const std::vector<uint8_t> png = test_shell::SolidPng(30, 30, 0xFF3380CC);
    _img_createfrommemory(png.data(), intptr_t(png.size()), &avatar_);
    contentHeight_ = Paint(0);  // the first paint finds the content height
  }
  ~Scene() { _img_destroy(avatar_); }

  // One full repaint of the content object scrolled so that its bottom
  // shows; returns the content height.
  int Paint(int contentHeight) {
    const exdui::BackendOps& ops = exdui::Backend();
    ops.CanvasSave(view_.target);
    ops.CanvasClear(view_.target, 0xFFFFFFFF);
    ops.CanvasTranslate(view_.target, 0,
                        -(contentHeight > kViewHeight ? contentHeight - kViewHeight : 0));
    // A canvas handle for this paint only, as an object's paint gets one: the
    // handle reads the clip once, in the space the translation above made.
    const HEXHANDLE canvas = exdui::CanvasCreate(view_.target);
    const float w = kWidth;
    float y = 0;
    for (const Entry& e : entries_) {
      const float ax = e.kind == 0 ? w - 40 : 10;
      float tw = 0, th = 0;
      _canvas_calctextsize(canvas, font_, e.text.c_str(), -1, 0, 0, w - 120, 9999.0f, &tw, &th);
      if (th < 10) th = 24;
      float l, t = y + 8, r, b = float(int(y + th + 22));
      if (e.kind == 0) {
        l = float(int(w - 50 - tw - 20));
        r = w - 50;
      } else {
        l = 50;
        r = float(int(tw + 70));
      }
      const HEXHANDLE brush = _brush_create(e.kind == 0 ? 0xFF1A497D : 0xFFE5E5E5);
      _canvas_fillroundedrect(canvas, brush, l, t, r, b, 5, 5);
      _canvas_drawtext(canvas, font_, e.kind == 0 ? 0xFFFFFFFF : 0xFF000000, e.text.c_str(), -1, 0,
                       l + 10, t + 6, r - 10, b - 10);
      _brush_destroy(brush);
      const HEXHANDLE avatarBrush = _brush_createfromimg(avatar_);
      const HEXHANDLE matrix = _matrix_create();
      _matrix_translate(matrix, ax, y + 5);
      _brush_settransform(avatarBrush, matrix);
      _matrix_destroy(matrix);
      _canvas_fillroundedrect(canvas, avatarBrush, ax, y + 5, ax + 30, y + 35, 15, 15);
      _brush_destroy(avatarBrush);
      y = b + 5;
    }
    exdui::CanvasDestroy(canvas);
    ops.CanvasRestore(view_.target);
    return int(y);
  }

  int contentHeight() const { return contentHeight_; }

  // The painted pixels, once the backend has put every call into them.
  test_shell::PixelView Pixels() {
    test_shell::PixelView view;
    view.pixels =
        exdui::Backend().SurfacePixels(view_.surface, &view.width, &view.height, &view.stride);
    return view;
  }

 private:
  std::vector<Entry> entries_;
  OffscreenCanvas view_{kWidth, kViewHeight};
  HEXHANDLE font_ = 0;
  HEXHANDLE avatar_ = 0;
  int contentHeight_ = 0;
};

// A transcript holding one answer of 100,000 characters without a break
// point and one of 1 MiB of Chinese, the unbroken one last, at the bottom.
inline std::vector<Entry> HostileEntries() {
  std::vector<Entry> entries = OrdinaryEntries(20);
  std::u16string chinese;
  for (int i = 0; i < (1 << 20) / 3; ++i) chinese.push_back(char16_t(0x4E00 + (i * 7) % 3000));
  entries.push_back({u"tell me something long", 0});
  entries.push_back({chinese, 1});
  entries.push_back({u"and something without spaces", 0});
  entries.push_back({std::u16string(100000, u'a'), 1});
  return entries;
}

}  // namespace bench_scene
