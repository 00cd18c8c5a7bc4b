// The edit box's line laid out in pieces: where pieces may be cut, and that
// carets, hits, selections and drawing come out as one layout of the whole
// line gives them, also after edits at and across the pieces' borders.
#include "directui/classes/edit_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "directui/classes/edit_view.h"
#include "tests/support/failure_screenshot.h"
#include "tests/support/pixels.h"

namespace exdui {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 50;

struct CutCase {
  const char* name;
  const char16_t* text;
  size_t unit;
  EditCutKind expected;
};

class EditCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(EditCutTest, CutsOnlyWhereNothingIsSplit) {
  EXPECT_EQ(EditCutBefore(GetParam().text, GetParam().unit), GetParam().expected)
      << "cut before unit " << GetParam().unit;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditCutTest,
    ::testing::Values(CutCase{"AfterBlank", u"ab cd", 3, EditCutKind::Preferred},
                      CutCase{"InsideWord", u"ab cd", 1, EditCutKind::Allowed},
                      CutCase{"Start", u"ab cd", 0, EditCutKind::Never},
                      CutCase{"End", u"ab cd", 5, EditCutKind::Never},
                      CutCase{"AfterIdeograph", u"字字", 1, EditCutKind::Preferred},
                      CutCase{"AfterIdeographicSpace", u"\u3000a", 1, EditCutKind::Preferred},
                      CutCase{"InsidePair", u"a😀b", 2, EditCutKind::Never},
                      CutCase{"AfterPair", u"a😀b", 3, EditCutKind::Allowed},
                      CutCase{"AfterPlane2Ideograph", u"𠀀b", 2, EditCutKind::Preferred},
                      CutCase{"BeforeCombiningMark", u"e\u0301x", 1, EditCutKind::Never},
                      CutCase{"AfterJoiner", u"a\u200Db", 2, EditCutKind::Never},
                      CutCase{"BeforeJoiner", u"a\u200Db", 1, EditCutKind::Never},
                      CutCase{"BeforeVariationSelector", u"a\uFE0Fb", 1, EditCutKind::Never},
                      CutCase{"BeforeSkinTone", u"👍🏽", 2, EditCutKind::Never},
                      CutCase{"InsideFlag", u"🇨🇳", 2, EditCutKind::Never},
                      CutCase{"BetweenHebrewWords", u"\u05D0 \u05D1", 2, EditCutKind::Never},
                      CutCase{"BeforeArabic", u"a \u0627", 2, EditCutKind::Never},
                      CutCase{"AfterArabic", u"\u0627b", 1, EditCutKind::Never}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

class EditLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const BackendOps& ops = Backend();
    static const char16_t kFamily[] = u"sans";
    font_ = ops.FontCreate(kFamily, 4, 16, 0);
    surface_ = ops.SurfaceCreate(kWidth, kHeight);
    canvas_ = ops.CanvasCreate(surface_);
    wholeSurface_ = ops.SurfaceCreate(kWidth, kHeight);
    wholeCanvas_ = ops.CanvasCreate(wholeSurface_);
  }
  void TearDown() override {
    test_shell::SaveScreenshotIfFailed("edit_line_pieces", View(surface_));
    test_shell::SaveScreenshotIfFailed("edit_line_whole", View(wholeSurface_));
    EditLineClear(line_);
    const BackendOps& ops = Backend();
    ops.CanvasDestroy(canvas_);
    ops.SurfaceDestroy(surface_);
    ops.CanvasDestroy(wholeCanvas_);
    ops.SurfaceDestroy(wholeSurface_);
    ops.FontDestroy(font_);
  }

  static test_shell::PixelView View(BackendSurface* surface) {
    test_shell::PixelView view;
    view.pixels = Backend().SurfacePixels(surface, &view.width, &view.height, &view.stride);
    return view;
  }

  void LayOut() { EditLayOut(line_, edit_, font_, style_.composition); }

  // The pieces cover the shown text in order, each cut where it may be, and
  // none is longer than the longest piece when the text allows cuts.
  void ExpectSoundPieces() {
    const std::u16string shown = EditDisplayText(edit_);
    ASSERT_EQ(line_.text, shown);
    ASSERT_FALSE(line_.chunks.empty());
    size_t next = 0;
    for (const EditChunk& chunk : line_.chunks) {
      ASSERT_EQ(chunk.start, next);
      ASSERT_NE(chunk.line, nullptr);
      if (chunk.start > 0) {
        EXPECT_NE(EditCutBefore(shown, chunk.start), EditCutKind::Never) << chunk.start;
      }
      EXPECT_LE(chunk.length, kEditChunkMaxUnits);
      next += chunk.length;
    }
    EXPECT_EQ(next, shown.size());
  }

  // Every caret position agrees with one layout of the whole shown text.
  void ExpectCaretsOfWholeLine() {
    const BackendOps& ops = Backend();
    BackendLine* whole = ops.LineCreate(font_, line_.text.data(),
                                        static_cast<int32_t>(line_.text.size()), -1, -1, 0);
    EXPECT_NEAR(line_.width, ops.LineSize(whole).width, 0.5);
    for (size_t unit = 0; unit <= line_.text.size(); ++unit) {
      if (unit > 0 && unit < line_.text.size() && line_.text[unit] >= 0xDC00 &&
          line_.text[unit] <= 0xDFFF)
        continue;  // inside a surrogate pair
      ASSERT_NEAR(EditLineCaretX(line_, unit), ops.LineCaretX(whole, static_cast<int32_t>(unit)),
                  0.5)
          << "unit " << unit;
    }
    ops.LineDestroy(whole);
  }

  // Draws the box with its pieces, and the same text as one layout beside
  // it; returns the number of pixels that differ visibly.
  int DifferingPixels() {
    const BackendOps& ops = Backend();
    ops.CanvasClear(canvas_, 0xFFFFFFFF);
    EditGeometry g = EditArrange(view_, edit_, line_, kWidth, kHeight, style_);
    EditDraw(canvas_, edit_, line_, g, kWidth, kHeight, style_, false);

    ops.CanvasClear(wholeCanvas_, 0xFFFFFFFF);
    BackendLine* whole = ops.LineCreate(font_, line_.text.data(),
                                        static_cast<int32_t>(line_.text.size()), -1, -1, 0);
    ops.CanvasSave(wholeCanvas_);
    ops.CanvasClipRect(wholeCanvas_, style_.padding / 2, 0, kWidth - style_.padding / 2, kHeight);
    ops.LineDraw(wholeCanvas_, whole, g.textLeft,
                 g.textTop + line_.ascent - ops.LineBaseline(whole), style_.text);
    ops.CanvasRestore(wholeCanvas_);
    ops.LineDestroy(whole);

    const test_shell::PixelView a = View(surface_), b = View(wholeSurface_);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t p = a.Word(x, y), q = b.Word(x, y);
        for (int shift = 0; shift < 24; shift += 8)
          if (std::abs(static_cast<int>((p >> shift) & 0xFF) -
                       static_cast<int>((q >> shift) & 0xFF)) > 48) {
            ++differing;
            break;
          }
      }
    return differing;
  }

  size_t BorderAfter(size_t index) const {
    return line_.chunks[index].start + line_.chunks[index].length;
  }

  BackendFont* font_ = nullptr;
  BackendSurface* surface_ = nullptr;
  BackendCanvas* canvas_ = nullptr;
  BackendSurface* wholeSurface_ = nullptr;
  BackendCanvas* wholeCanvas_ = nullptr;
  EditBuffer edit_;
  EditView view_;
  EditStyle style_;
  EditLine line_;
};

// Latin words, Chinese, an emoji and a plane-2 ideograph, repeated past the
// box's limit of pieces many times.
std::u16string MixedText(size_t units) {
  static const std::u16string kPattern = u"Hello world, 你好世界 😀 𠀀字 typing again ";
  std::u16string text;
  while (text.size() < units) text += kPattern;
  text.resize(units);
  if (text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
  return text;
}

TEST_F(EditLineTest, LongTextIsCutIntoSoundPiecesThatMatchOneLayout) {
  for (const std::u16string& text : {MixedText(3000), std::u16string(2000, u'字'),
                                     std::u16string(1500, u'w'), std::u16string()}) {
    EditSetText(edit_, text);
    LayOut();
    ExpectSoundPieces();
    if (text.size() > kEditChunkMaxUnits) {
      EXPECT_GT(line_.chunks.size(), 2u);
    }
    ExpectCaretsOfWholeLine();
  }
}

TEST_F(EditLineTest, RightToLeftRunStaysInOnePiece) {
  std::u16string text = u"start ";
  for (int i = 0; i < 150; ++i) text += u"\u05E9\u05DC\u05D5\u05DD ";  // Hebrew words
  text += u"end";
  EditSetText(edit_, text);
  LayOut();
  for (const EditChunk& chunk : line_.chunks)
    if (chunk.start > 0) {
      EXPECT_EQ(EditCutBefore(text, chunk.start), EditCutKind::Allowed);
    }
  ExpectCaretsOfWholeLine();
}

// Edits at and across the pieces' borders, each checked against a layout of
// the whole text; far pieces keep their layouts.
TEST_F(EditLineTest, EditsAtBordersLayOutOnlyNearbyPieces) {
  EditSetText(edit_, MixedText(4000));
  LayOut();
  ASSERT_GT(line_.chunks.size(), 8u);

  struct Step {
    const char* what;
    size_t chunk;  // the border after this piece
    int from, to;  // the selection replaced, relative to the border
    const char16_t* typed;
  };
  const Step steps[] = {
      {"type just before a border", 2, 0, 0, u"x"},
      {"type just after a border", 3, 1, 1, u"y"},
      {"type a surrogate pair at a border", 4, 0, 0, u"😀"},
      {"type a combining mark at a border", 5, 0, 0, u"\u0301"},
      {"type Chinese at a border", 1, 0, 0, u"中文"},
      {"delete across a border", 2, -3, 3, u""},
      {"replace across two borders", 4, -300, 300, u"z"},
      {"paste a long text at a border", 3, 0, 0, u"pasted words 粘贴的文字 "},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const size_t border = BorderAfter(step.chunk);
    const BackendLine* farLast = line_.chunks.back().line;
    const BackendLine* farFirst = line_.chunks.front().line;
    EditMoveTo(edit_, static_cast<size_t>(static_cast<int>(border) + step.from), false);
    EditMoveTo(edit_, static_cast<size_t>(static_cast<int>(border) + step.to), true);
    std::u16string typed = step.typed;
    if (typed.empty())
      EditBackspace(edit_);
    else
      EditInsert(edit_, typed);
    LayOut();
    ExpectSoundPieces();
    ExpectCaretsOfWholeLine();
    EXPECT_EQ(line_.chunks.back().line, farLast);
    EXPECT_EQ(line_.chunks.front().line, farFirst);
  }
}

// A cut after a blank also depends on the letter before the blank: typing a
// right-to-left letter there makes the border unsafe, so it moves.
TEST_F(EditLineTest, TypingRightToLeftBeforeABorderBlankMovesTheBorder) {
  EditSetText(edit_, MixedText(3000));
  LayOut();
  size_t border = 0;
  for (size_t i = 0; i + 1 < line_.chunks.size() && border == 0; ++i)
    if (line_.text[BorderAfter(i) - 1] == u' ') border = BorderAfter(i);
  ASSERT_NE(border, 0u);
  EditMoveTo(edit_, border - 1, false);
  EditInsert(edit_, u"\u05D0");
  LayOut();
  ExpectSoundPieces();
  ExpectCaretsOfWholeLine();
}

TEST_F(EditLineTest, HitTestAcrossBordersFindsEachUnit) {
  EditSetText(edit_, MixedText(2000));
  LayOut();
  ASSERT_GT(line_.chunks.size(), 3u);
  for (size_t i = 0; i + 1 < line_.chunks.size(); ++i) {
    const size_t border = BorderAfter(i);
    for (size_t unit = border - 2; unit <= border + 2; ++unit) {
      if (line_.text[unit] >= 0xDC00 && line_.text[unit] <= 0xDFFF) continue;
      const double x = EditLineCaretX(line_, unit);
      EXPECT_EQ(EditLineHitTest(line_, x + 0.5), unit) << "border " << border;
    }
  }
  // Past the end the hit is the end; a pair is never split.
  EXPECT_EQ(EditLineHitTest(line_, line_.width + 50), line_.text.size());
  for (double x = 0; x < line_.width; x += 3.0) {
    const size_t unit = EditLineHitTest(line_, x);
    ASSERT_FALSE(unit > 0 && unit < line_.text.size() && line_.text[unit] >= 0xDC00 &&
                 line_.text[unit] <= 0xDFFF)
        << "x " << x;
  }
}

// The box drawn in pieces looks as the whole line drawn at once, with the
// view scrolled so that a border is in sight.
TEST_F(EditLineTest, DrawingAtABorderMatchesOneLayout) {
  // Pieces of Latin alone and pieces of plane-2 ideographs alone (another
  // face) have different heights and baselines; the whole line shares one.
  std::u16string latin, ideographs;
  while (latin.size() < 600) latin += u"plain latin words ";
  while (ideographs.size() < 600) ideographs += u"𠀀";
  for (const std::u16string& text : {MixedText(1500), latin + ideographs + latin}) {
    EditSetText(edit_, text);
    LayOut();
    ASSERT_GT(line_.chunks.size(), 2u);
    for (size_t i = 0; i + 1 < line_.chunks.size(); ++i) {
      EditMoveTo(edit_, BorderAfter(i) + 5, false);
      EXPECT_LE(DifferingPixels(), 4) << "border " << BorderAfter(i);
    }
  }
}

TEST_F(EditLineTest, SelectionOverABorderIsOneUnbrokenHighlight) {
  EditSetText(edit_, std::u16string(1200, u' '));  // blanks: only the highlight shows
  LayOut();
  ASSERT_GT(line_.chunks.size(), 2u);
  const size_t border = BorderAfter(1);
  EditMoveTo(edit_, border - 10, false);
  EditMoveTo(edit_, border + 10, true);
  Backend().CanvasClear(canvas_, 0xFFFFFFFF);
  EditGeometry g = EditArrange(view_, edit_, line_, kWidth, kHeight, style_);
  EditDraw(canvas_, edit_, line_, g, kWidth, kHeight, style_, false);
  const int left = static_cast<int>(std::ceil(g.textLeft + EditLineCaretX(line_, border - 10)));
  const int right = static_cast<int>(std::floor(g.textLeft + EditLineCaretX(line_, border + 10)));
  const int top = static_cast<int>(std::ceil(g.textTop)),
            bottom = static_cast<int>(g.textTop + g.lineHeight);
  ASSERT_GT(right - left, 20);
  ASSERT_GE(left, 0);
  ASSERT_LE(right, kWidth);
  EXPECT_EQ(test_shell::CountNear(View(surface_), style_.selection, 24, left, top, right, bottom),
            (right - left) * (bottom - top));
  EXPECT_EQ(test_shell::CountNear(View(surface_), style_.selection, 24, 0, 0, left - 1, kHeight),
            0);
  EXPECT_EQ(
      test_shell::CountNear(View(surface_), style_.selection, 24, right + 1, 0, kWidth, kHeight),
      0);
}

TEST_F(EditLineTest, CompositionOverABorderIsUnderlinedInBothPieces) {
  EditSetText(edit_, MixedText(1200));
  LayOut();
  const size_t border = BorderAfter(1);
  EditMoveTo(edit_, border - 2, false);
  EditSetComposition(edit_, u"nihao nihao", 11);
  LayOut();
  ExpectSoundPieces();
  EXPECT_EQ(line_.underlineStart, static_cast<int32_t>(border - 2));
  EXPECT_EQ(line_.underlineEnd, static_cast<int32_t>(border + 9));
  ExpectCaretsOfWholeLine();
  EditSetComposition(edit_, u"", 0);
  LayOut();
  ExpectSoundPieces();
  EXPECT_EQ(line_.underlineStart, -1);
  ExpectCaretsOfWholeLine();
}

}  // namespace
}  // namespace exdui
