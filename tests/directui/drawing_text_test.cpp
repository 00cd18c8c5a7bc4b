// Text: colour, wrapping, clipping, alignment, measuring consistent with
// drawing, Chinese through the font fallback, and bounded work for hostile
// texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "directui/core/font.h"
#include "directui/include/exdui_export.h"
#include "tests/directui/drawing_support.h"

namespace {

using drawing_test::ChatFont;
using drawing_test::Measure;
using drawing_test::Measured;
using drawing_test::Near;
using drawing_test::Surface;
using drawing_test::U16;
using exdui::EXDT_CENTER;
using exdui::EXDT_RIGHT;
using exdui::EXDT_SINGLELINE;

// Every draw uses the chat font and fails the test unless _canvas_drawtext returns 1.
void Draw(HEXHANDLE canvas, const std::u16string& text, uint32_t argb, float left, float top,
          float right, float bottom, uint32_t format = 0) {
  EXPECT_EQ(_canvas_drawtext(canvas, ChatFont(), argb, text.c_str(), -1, format, left, top, right,
                             bottom),
            1);
}

// Long enough to wrap several times in the 90 to 120 pixel boxes used below.
const std::u16string kSentence = U16("The quick brown fox jumps over the lazy dog again and again");

TEST(DrawText, DrawsInItsColourInsideTheRectangle) {
  Surface surface(300, 60);
  Draw(surface.canvas(), U16("Hello, world"), 0xFFFF0000, 20, 10, 280, 50);
  const auto ink = surface.InkBox();
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 20);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.right, 280);
  EXPECT_LE(ink.bottom, 50);
  EXPECT_GT(surface.CountNear(0xFFFF0000, 30, 0, 0, 300, 60), 20) << "no pixel in the text colour";
  // Red anti-aliased against white gives pinks, far from black, so any near-black pixel means ink
  // in the wrong colour.
  EXPECT_EQ(surface.CountNear(0xFF000000, 60, 0, 0, 300, 60), 0) << "ink in another colour";
}

TEST(DrawText, WrapsAtTheRectangleWidth) {
  Surface surface(200, 300);
  // Measured with a width of 1000 so "The" fits on one line; its height is one line's height.
  const Measured oneLine = Measure(surface.canvas(), U16("The"), 1000);
  Draw(surface.canvas(), kSentence, 0xFF000000, 10, 10, 130, 290);
  const auto ink = surface.InkBox();
  ASSERT_FALSE(ink.empty());
  EXPECT_LE(ink.right, 130);
  // Ink taller than two lines means the sentence took at least three lines.
  EXPECT_GT(ink.bottom - ink.top, 2 * oneLine.height) << "the sentence did not wrap";
}

TEST(DrawText, IsClippedToTheRectangle) {
  Surface surface(200, 100);
  Draw(surface.canvas(), kSentence, 0xFF000000, 10, 10, 100, 40);
  const auto ink = surface.InkBox();
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.right, 100);
  EXPECT_LE(ink.bottom, 40);
}

TEST(DrawText, NullAndEmptyTextsDrawNothingAndMeasureZero) {
  Surface surface(100, 40);
  // Starting at -1 makes a call that leaves the outputs unset fail the zero checks.
  float w = -1, h = -1;
  EXPECT_EQ(
      _canvas_calctextsize(surface.canvas(), ChatFont(), nullptr, -1, 0, 0, 460, 9999, &w, &h), 1);
  EXPECT_EQ(w, 0.0f);
  EXPECT_EQ(h, 0.0f);
  // An explicit length of 0 counts as empty even though the pointer holds "abc"; only the height
  // is checked.
  EXPECT_EQ(_canvas_calctextsize(surface.canvas(), ChatFont(), u"abc", 0, 0, 0, 460, 9999, &w, &h),
            1);
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(
      _canvas_drawtext(surface.canvas(), ChatFont(), 0xFF000000, nullptr, -1, 0, 0, 0, 100, 40), 1);
  EXPECT_EQ(_canvas_drawtext(surface.canvas(), ChatFont(), 0xFF000000, u"", -1, 0, 0, 0, 100, 40),
            1);
  EXPECT_TRUE(surface.InkBox().empty());
}

TEST(DrawText, ExplicitLengthDrawsOnlyThatPrefix) {
  Surface surface(300, 40);
  float whole = 0, prefix = 0, h = 0;
  _canvas_calctextsize(surface.canvas(), ChatFont(), u"Hello world", -1, 0, 0, 1000, 100, &whole,
                       &h);
  _canvas_calctextsize(surface.canvas(), ChatFont(), u"Hello world", 5, 0, 0, 1000, 100, &prefix,
                       &h);
  EXPECT_GT(prefix, 0.0f);
  // Length 5 takes "Hello"; staying under 70% of the whole rules out measuring the full string.
  EXPECT_LT(prefix, whole * 0.7f);
}

// Texts that wrap in different ways: words, an unbroken run, Chinese, mixed
// scripts, explicit line breaks, a line of spaces.
struct LayoutCase {
  const char* name;
  const char* text;
  float maxWidth;
};

class MeasureMatchesDrawing : public testing::TestWithParam<LayoutCase> {};

// Drawn the way the transcript does, in a box of the measured size, the
// text's ink stays in that box and matches the ink drawn with the full
// maximum width: the same lines either way.
TEST_P(MeasureMatchesDrawing, InkLiesInTheMeasuredBox) {
  const LayoutCase& c = GetParam();
  const std::u16string text = U16(c.text);
  Surface narrow(600, 400), wide(600, 400);
  const Measured m = Measure(narrow.canvas(), text, c.maxWidth);
  ASSERT_GT(m.width, 0);
  ASSERT_GT(m.height, 0);
  EXPECT_LE(m.width, std::ceil(c.maxWidth));
  // Whole-pixel widths let the transcript use int(m.width) as a box width without cutting off the
  // last glyph.
  EXPECT_EQ(m.width, std::floor(m.width)) << "widths are whole pixels";
  // The narrow box is exactly the truncated measured width, with 20 extra rows so only the width
  // can change the wrapping; the wide surface gets the full maximum width and a tall box.
  Draw(narrow.canvas(), text, 0xFF000000, 10, 10, 10 + float(int(m.width)), 10 + m.height + 20);
  Draw(wide.canvas(), text, 0xFF000000, 10, 10, 10 + c.maxWidth, 390);
  const auto ink = narrow.InkBox();
  ASSERT_FALSE(ink.empty());
  // One pixel of slack on the left and right allows for anti-aliasing just outside the box.
  EXPECT_GE(ink.left, 9);
  EXPECT_LE(ink.right, 10 + int(m.width) + 1);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 10 + int(m.height) + 1);
  const auto wideInk = wide.InkBox();
  EXPECT_EQ(ink.left, wideInk.left);
  EXPECT_EQ(ink.top, wideInk.top);
  EXPECT_EQ(ink.bottom, wideInk.bottom);
  // Equal tops and bottoms mean the same number of lines; the right edges may differ by one
  // anti-aliased pixel.
  EXPECT_NEAR(ink.right, wideInk.right, 1) << "the two widths wrapped differently";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MeasureMatchesDrawing,
    testing::Values(
        LayoutCase{"short", "Hi there", 460},
        LayoutCase{"words", "The quick brown fox jumps over the lazy dog, twice over.", 120},
        LayoutCase{"unbroken", "Supercalifragilisticexpialidocious_and_then_some_more_of_it", 100},
        LayoutCase{"chinese", "你好，世界！今天天气很好，我们去公园散步吧。", 150},
        LayoutCase{"mixed", "Tovi 说: hello 世界 and more words 还有中文", 130},
        LayoutCase{"lines", "first line\nsecond\n\nfourth after an empty one", 460},
        LayoutCase{"spaces", "a          b          c          d", 60}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(MeasureText, HeightStopsAtTheLimit) {
  Surface surface(10, 10);
  std::u16string longText;
  for (int i = 0; i < 50; ++i) longText += kSentence + u" ";
  const Measured limited = Measure(surface.canvas(), longText, 200, 100);
  // Fifty copies of the sentence wrapped at 200 are far taller than 100, so the measured height is
  // cut exactly at the limit.
  EXPECT_EQ(limited.height, 100.0f);
  // A maximum height of 0 gives the full height, here over 1000.
  const Measured whole = Measure(surface.canvas(), longText, 200, 0);  // no limit
  EXPECT_GT(whole.height, 1000.0f);
}

TEST(MeasureText, SingleLineIgnoresWidthAndLineBreaks) {
  Surface surface(10, 10);
  const Measured one = Measure(surface.canvas(), U16("alpha"), 10, 9999, EXDT_SINGLELINE);
  const Measured two =
      Measure(surface.canvas(), U16("alpha\nbeta gamma"), 10, 9999, EXDT_SINGLELINE);
  // The line break does not add a line: both texts measure one line high.
  EXPECT_EQ(one.height, two.height);
  // The single-line text is wider than the 10-pixel maximum, so the width limit was not used to
  // wrap it.
  EXPECT_GT(two.width, one.width);
  EXPECT_GT(two.width, 10.0f);
}

TEST(DrawText, SingleLineCentresVertically) {
  Surface surface(300, 80);
  Draw(surface.canvas(), U16("Centre me"), 0xFF000000, 0, 0, 300, 80, 0x24);
  const auto ink = surface.InkBox();
  ASSERT_FALSE(ink.empty());
  // The middle of the ink must lie within 6 rows of row 40, the middle of the 80-high box.
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 40.0, 6.0);
  EXPECT_LT(ink.left, 10);
}

enum class Edge { Left, Centre, Right };

struct AlignCase {
  uint32_t format;
  Edge edge;
};

class Alignment : public testing::TestWithParam<AlignCase> {};

TEST_P(Alignment, PlacesTheLine) {
  Surface surface(300, 40);
  Draw(surface.canvas(), U16("middle"), 0xFF000000, 0, 0, 300, 40, GetParam().format);
  const auto ink = surface.InkBox();
  ASSERT_FALSE(ink.empty());
  switch (GetParam().edge) {
    case Edge::Left:
      EXPECT_LE(ink.left, 4);
      break;
    case Edge::Centre:
      // 150 is the middle of the 300-wide box; the Left and Right cases allow 4 pixels from each
      // edge.
      EXPECT_NEAR((ink.left + ink.right) / 2.0, 150.0, 4.0);
      break;
    case Edge::Right:
      EXPECT_GE(ink.right, 296);
      break;
  }
}

// Centre and right alignment are checked both alone and combined with EXDT_SINGLELINE.
INSTANTIATE_TEST_SUITE_P(Formats, Alignment,
                         testing::Values(AlignCase{0, Edge::Left},
                                         AlignCase{EXDT_CENTER, Edge::Centre},
                                         AlignCase{EXDT_RIGHT, Edge::Right},
                                         AlignCase{EXDT_CENTER | EXDT_SINGLELINE, Edge::Centre},
                                         AlignCase{EXDT_RIGHT | EXDT_SINGLELINE, Edge::Right}));

TEST(ChineseText, RendersThroughAnInstalledFace) {
  Surface surface(300, 60);
  const std::u16string text = U16("你好世界");
  const Measured m = Measure(surface.canvas(), text, 460);
  // Four characters each wider than 10 pixels; a face without the glyphs would measure far
  // narrower.
  EXPECT_GT(m.width, 4 * 10.0f);
  Draw(surface.canvas(), text, 0xFF000000, 10, 10, 290, 50);
  EXPECT_GT(surface.CountNear(0xFF000000, 60, 0, 0, 300, 60), 30);
}

std::u16string Unbroken(size_t n) {
  return std::u16string(n, u'a');
}

std::u16string ChineseMegabyte() {
  std::u16string text;
  // Three UTF-8 bytes a character: about 1 MiB.
  for (int i = 0; i < (1 << 20) / 3; ++i) text.push_back(char16_t(0x4E00 + (i * 7) % 3000));
  return text;
}

class HostileText : public testing::TestWithParam<int> {};

TEST_P(HostileText, MeasuresAndDrawsWrappedInsideItsRectangle) {
  // Parameter 0 is 100000 'a's with no break opportunity; 1 is the Chinese text.
  const std::u16string text = GetParam() == 0 ? Unbroken(100000) : ChineseMegabyte();
  // The transcript's last entry, scrolled to the bottom of a 388-high view.
  Surface surface(580, 388);
  const Measured m = Measure(surface.canvas(), text, 460, 9999.0f);
  EXPECT_LE(m.width, 460.0f);
  EXPECT_GT(m.width, 400.0f);
  // Both texts are far taller than 9999, so the height stops exactly at that limit.
  EXPECT_EQ(m.height, 9999.0f);
  // With m.height 9999, top is 388 - 10021 = -9633, so the box runs from -9619 to 378 and only its
  // bottom strip lies on the surface.
  const float top = 388.0f - (m.height + 22);
  Draw(surface.canvas(), text, 0xFF000000, 60, top + 14, 60 + float(int(m.width)),
       top + m.height + 12);
  const auto ink = surface.InkBox();
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 59);
  EXPECT_LE(ink.right, 60 + int(m.width) + 1);
  // The lines must fill more than 300 of the 388 visible rows.
  EXPECT_GT(ink.bottom - ink.top, 300) << "the visible part is not full of lines";
  // Measured again without a height limit, the text is far taller.
  const Measured whole = Measure(surface.canvas(), text, 460, 0.0f);
  // Without a limit the same text measures over 20000 high while staying inside the 460 width.
  EXPECT_GT(whole.height, 20000.0f);
  EXPECT_LE(whole.width, 460.0f);
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileText, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0 ? "Unbroken100k" : "Chinese1MiB");
                         });

TEST(HostileText, SingleLineOfAMillionCharactersDrawsOneLine) {
  Surface surface(400, 40);
  const std::u16string text = Unbroken(1 << 20);
  // 1 << 20 is 1048576 unbroken characters in a 400 by 40 box.
  const Measured m = Measure(surface.canvas(), text, 400, 40, 0x24);
  EXPECT_GT(m.width, 400.0f);
  // Wider than the box yet under 40 high: the whole text stays on one line.
  EXPECT_LT(m.height, 40.0f);
  Draw(surface.canvas(), text, 0xFF000000, 0, 0, 400, 40, 0x24);
  EXPECT_FALSE(surface.InkBox().empty());
}

}  // namespace
