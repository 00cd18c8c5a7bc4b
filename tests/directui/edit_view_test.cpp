// The edit box's layout and drawing on an offscreen surface of the backend,
// without a window.
#include "directui/classes/edit_view.h"

#include <gtest/gtest.h>

#include <string>

#include "directui/core/utf.h"
#include "tests/support/failure_screenshot.h"
#include "tests/support/pixels.h"

namespace exdui {
namespace {

// The box size: Paint passes it to EditArrange and EditDraw, and Dark scans all kHeight rows of
// whatever columns it is given.
constexpr int kWidth = 200;
constexpr int kHeight = 50;

class EditViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const BackendOps& ops = Backend();
    static const char16_t kFamily[] = u"sans";
    // The 4 is the count of UTF-16 units in kFamily, which has no terminator counted; 16 is the
    // size handed to the backend.
    font_ = ops.FontCreate(kFamily, 4, 16, 0);
    surface_ = ops.SurfaceCreate(kWidth, kHeight);
    canvas_ = ops.CanvasCreate(surface_);
  }
  void TearDown() override {
    // The screenshot is taken before the canvas and surface are destroyed, because View reads the
    // surface's pixels.
    test_shell::SaveScreenshotIfFailed("edit_view", View());
    const BackendOps& ops = Backend();
    ops.CanvasDestroy(canvas_);
    ops.SurfaceDestroy(surface_);
    ops.FontDestroy(font_);
  }

  test_shell::PixelView View() const {
    test_shell::PixelView view;
    view.pixels = Backend().SurfacePixels(surface_, &view.width, &view.height, &view.stride);
    return view;
  }

  // Paints the box white, then the edit on it; returns the geometry used.
  EditGeometry Paint(const EditBuffer& edit, bool caret) {
    // A white ground means any dark pixel Dark finds comes from the edit; a new line is made from
    // the current text on every call, so the geometry always follows the latest EditBuffer.
    Backend().CanvasClear(canvas_, 0xFFFFFFFF);
    BackendLine* line = EditCreateLine(edit, font_, style_);
    // view_ is passed by the fixture and keeps its scrollX from one Paint to the next, which the
    // scrolling tests depend on.
    EditGeometry g = EditArrange(view_, edit, line, kWidth, kHeight, style_);
    EditDraw(canvas_, edit, line, g, kWidth, kHeight, style_, caret);
    Backend().LineDestroy(line);
    return g;
  }

  // Alpha is forced to opaque so that colour tests compare only red, green and blue.
  uint32_t Pixel(int x, int y) { return View().Word(x, y) | 0xFF000000u; }

  int CountNear(uint32_t colour, int x0, int y0, int x1, int y1, int tolerance = 40) {
    return test_shell::CountNear(View(), colour | 0xFF000000u, tolerance, x0, y0, x1, y1);
  }

  int Dark(int x0, int x1) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = x0; x < x1; ++x) {
        uint32_t p = Pixel(x, y);
        // A pixel is dark when its three channels sum below 300 of 765: black (0) counts, while
        // white (765) and even mid grey 0x7F (381) do not.
        if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300) ++n;
      }
    return n;
  }

  BackendFont* font_ = nullptr;
  BackendSurface* surface_ = nullptr;
  BackendCanvas* canvas_ = nullptr;
  // Holds the scroll state between EditArrange calls; the tests read view_.scrollX directly.
  EditView view_;
  EditStyle style_;
};

TEST_F(EditViewTest, TextIsDarkInsideThePaddedLineAndCentred) {
  EditBuffer edit;
  EditSetText(edit, u"hello");
  EditGeometry g = Paint(edit, false);
  EXPECT_DOUBLE_EQ(g.textLeft, style_.padding);
  EXPECT_GT(Dark(0, kWidth), 20);
  // Nothing is drawn in the left padding strip.
  EXPECT_EQ(Dark(0, static_cast<int>(style_.padding)), 0);
  // The line's middle lies within one pixel of row 25, half of kHeight.
  EXPECT_NEAR(g.textTop + g.lineHeight / 2, kHeight / 2.0, 1.0);
  // The two extra pixels allow for antialiased edges just past the measured text.
  EXPECT_EQ(Dark(static_cast<int>(style_.padding + g.textWidth) + 2, kWidth), 0);
}

TEST_F(EditViewTest, CaretIsAThinLineAtTheCaretAndInsideItsRectangle) {
  EditBuffer edit;  // empty: the caret is all that is drawn
  EditGeometry g = Paint(edit, true);
  EditRect r = EditCaretRect(g);
  // The caret column has nearly a full line height of dark pixels, and none fall outside its
  // rectangle.
  EXPECT_GT(Dark(r.left, r.right), static_cast<int>(g.lineHeight) - 2);
  EXPECT_EQ(Dark(0, r.left) + Dark(r.right, kWidth), 0);
  EXPECT_LE(r.right - r.left, 4);
  // With the caret off, an empty edit draws nothing dark.
  Paint(edit, false);
  EXPECT_EQ(Dark(0, kWidth), 0);
}

TEST_F(EditViewTest, SelectionIsHighlighted) {
  EditBuffer edit;
  EditSetText(edit, u"selected words");
  EditSelectAll(edit);
  EditGeometry g = Paint(edit, false);
  int area = static_cast<int>(g.textWidth * g.lineHeight);
  // More than half of the text rectangle's area is in the selection colour, within the default
  // tolerance of 40.
  EXPECT_GT(CountNear(style_.selection, 0, 0, kWidth, kHeight), area / 2);
}

TEST_F(EditViewTest, LongTextScrollsToKeepCaretVisible) {
  EditBuffer edit;
  // One hundred Ws are far wider than 200 pixels, so the caret starts past the right edge.
  EditSetText(edit, std::u16string(100, u'W'));  // caret at the end, far right
  EditGeometry g = Paint(edit, true);
  EXPECT_GT(view_.scrollX, 0);
  EXPECT_GE(g.caretX, style_.padding);
  // The +1 allows for the caret's right edge landing on a fractional pixel.
  EXPECT_LE(g.caretX + style_.caretWidth, kWidth - style_.padding + 1);
  EditMoveHome(edit, false);
  g = Paint(edit, true);
  EXPECT_EQ(view_.scrollX, 0);
  EXPECT_DOUBLE_EQ(g.caretX, style_.padding);
}

TEST_F(EditViewTest, DeletingScrolledTextLeavesNoBlankRoomAtRight) {
  EditBuffer edit;
  EditSetText(edit, std::u16string(100, u'W'));
  Paint(edit, true);
  // The text is cut directly, bypassing the editing calls; the next arrange must then pull the
  // scroll back to 0.
  edit.text.resize(5);
  EditMoveEnd(edit, false);
  Paint(edit, true);
  EXPECT_EQ(view_.scrollX, 0);
}

TEST_F(EditViewTest, HitTestFindsTheUnitAtEachCaretPosition) {
  EditBuffer edit;
  EditSetText(edit, u"ab你😀cd");
  // In "ab你😀cd" the emoji is a surrogate pair taking units 3 and 4, so unit 4 is not a caret
  // position and is skipped; c is 5, d is 6 and the end is 7.
  for (size_t unit : {0u, 1u, 2u, 3u, 5u, 6u, 7u}) {
    EditMoveTo(edit, unit, false);
    BackendLine* line = EditCreateLine(edit, font_, style_);
    EditGeometry g = EditArrange(view_, edit, line, kWidth, kHeight, style_);
    // Half a pixel right of the caret maps back to the unit that produced it.
    EXPECT_EQ(EditHitTest(edit, line, g, g.caretX + 0.5), unit);
    Backend().LineDestroy(line);
  }
  BackendLine* line = EditCreateLine(edit, font_, style_);
  EditGeometry g = EditArrange(view_, edit, line, kWidth, kHeight, style_);
  // Points left of the box clamp to unit 0, and points far right clamp to 7, the text's length.
  EXPECT_EQ(EditHitTest(edit, line, g, -10), 0u);
  EXPECT_EQ(EditHitTest(edit, line, g, kWidth + 100), 7u);
  Backend().LineDestroy(line);
}

TEST_F(EditViewTest, CompositionShownUnderlinedAtCaret) {
  EditBuffer edit;
  EditSetText(edit, u"ab");
  EditGeometry plain = Paint(edit, false);
  EditSetComposition(edit, u"nihao", 5);
  EditGeometry composing = Paint(edit, true);
  // The composed text is laid out in the line, so the measured width grows.
  EXPECT_GT(composing.textWidth, plain.textWidth);
  // The underline: a dark row below the baseline across the composed part.
  int underlineRow = 0;
  // The scan starts at the line's middle and goes downward, where an underline lies.
  for (int y = static_cast<int>(composing.textTop + composing.lineHeight / 2); y < kHeight; ++y) {
    // x0 and x1 span the composed part, which starts where the plain text ended, each pulled in by
    // two pixels to skip antialiased ends.
    int x0 = static_cast<int>(style_.padding + plain.textWidth) + 2;
    int x1 = static_cast<int>(style_.padding + composing.textWidth) - 2;
    int run = 0;
    for (int x = x0; x < x1; ++x)
      run += ((Pixel(x, y) >> 16) & 0xFF) < 128;  // red is low in black and in the theme blue
    // A row counts when all but at most one pixel in the span is dark; the lowest such row wins.
    if (run >= x1 - x0 - 1) underlineRow = y;
  }
  EXPECT_GT(underlineRow, 0);
}

}  // namespace
}  // namespace exdui
