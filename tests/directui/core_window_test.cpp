// The library's window and object core in a real window of the backend:
// size messages, the caption bar, user values, default handling, scroll
// bars, and refusal of bad handles and forged messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "directui/include/exdui_export.h"
#include "directui/core/handles.h"
#include "directui/core/testing.h"
#include "directui/core/theme.h"
#include "tests/support/failure_screenshot.h"
#include "tests/support/offscreen_window.h"
#include "tests/support/pixels.h"

namespace {

// One message as Records saw it, kept so a test can count afterwards what reached a given object.
struct Received {
  HEXHANDLE obj;
  int32_t msg;
  intptr_t wParam;
  intptr_t lParam;
};
// Shared by Records and Count; SetUp clears it so each test counts only its own messages, and the
// forged-message test clears it again before its sends.
std::vector<Received> g_received;

// Logs every message it is given, then hands it to the default handling so the object still
// behaves as one without a handler would.
intptr_t EXDUI_CALL Records(HEXHANDLE hWnd, HEXHANDLE hObj, int32_t msg, intptr_t wParam,
                            intptr_t lParam, intptr_t*) {
  g_received.push_back({hObj, msg, wParam, lParam});
  return Ex_ObjDefProc(hWnd, hObj, msg, wParam, lParam);
}

// Paints its whole object red itself, then asks for the default handling.
intptr_t EXDUI_CALL PaintsRed(HEXHANDLE hWnd, HEXHANDLE hObj, int32_t msg, intptr_t wParam,
                              intptr_t lParam, intptr_t*) {
  // Only the paint message is drawn here, but every message, paint included, still goes on to
  // Ex_ObjDefProc; the clipping test checks that the red survives that.
  if (msg == EXM_PAINT) {
    ExPaintStruct ps{};
    if (Ex_ObjBeginPaint(hObj, &ps)) {
      HEXHANDLE brush = _brush_create(0xFFFF0000);
      // Fills the whole area the paint struct gives, so the red covers whatever part of the object
      // is being painted.
      _canvas_fillrect(ps.hCanvas, brush, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right,
                       ps.rcPaint.bottom);
      _brush_destroy(brush);
      Ex_ObjEndPaint(hObj, &ps);
    }
  }
  return Ex_ObjDefProc(hWnd, hObj, msg, wParam, lParam);
}

int Count(HEXHANDLE obj, int32_t msg) {
  int n = 0;
  // Matches both the object and the message code, so messages to the binding or to other objects
  // are not counted.
  for (const Received& r : g_received) n += (r.obj == obj && r.msg == msg) ? 1 : 0;
  return n;
}

class CoreWindowTest : public ::testing::Test {
 protected:
  // Runs once before any test of the suite, so every window the suite opens uses the offscreen
  // display.
  static void SetUpTestSuite() { test_shell::UseOffscreenDisplay(); }

  void SetUp() override {
    g_received.clear();
    const test_shell::OffscreenWindow w =
        test_shell::OpenOffscreenWindow(u"core", 600, 500, test_shell::kClientBindStyle, Records);
    wnd_ = w.wnd;
    dui_ = w.dui;
    ASSERT_NE(wnd_, 0);
    ASSERT_NE(dui_, 0);
    // Gives the caption bar a known blue, so tests can find it by its pixels; Pixel(300, 20) reads
    // it back as 0x0088FF.
    Ex_ObjSetColor(Ex_ObjGetFromID(dui_, EXOBJ_CAPTION_ID), 0, 0xFF0088FF, 1);
  }

  void TearDown() override {
    // Screen() flushes pending paints first, so a saved image shows what the failing test last
    // asserted on.
    test_shell::SaveScreenshotIfFailed("core", Screen());
    Ex_UnInit();
  }

  // What the window shows, after every pending paint.
  test_shell::PixelView Screen() {
    test_shell::PixelView view;
    // Pending paints are drawn before the back buffer is read; otherwise the pixels could predate
    // the last change.
    exdui::FlushForTesting(dui_);
    view.pixels = exdui::BackBufferPixels(dui_, &view.width, &view.height, &view.stride);
    return view;
  }

  HEXHANDLE Static(int x, int y, int w, int h, HEXHANDLE parent, ExMsgProc proc,
                   uint32_t style = EXOS_VISIBLE) {
    // Every object the tests make is a Static with the given rectangle, parent, style and handler;
    // tests pass a null handler where the object needs no logging.
    return Ex_ObjCreateEx(static_cast<uint32_t>(-1), u"Static", nullptr, style, x, y, w, h, parent,
                          0, static_cast<uint32_t>(-1), 0, 0, proc);
  }

  // The colour shown at (x, y) as 0xRRGGBB.
  uint32_t Pixel(int x, int y) { return Screen().Word(x, y) & 0xFFFFFF; }

  HEXHANDLE wnd_ = 0;
  HEXHANDLE dui_ = 0;
};

TEST_F(CoreWindowTest, ShowingSendsTheClientSizeAndPaintsCaptionAndBackground) {
  Ex_DUIShowWindow(dui_, 5, 0, 0, 0);
  Ex_WndDispatchPending();
  ASSERT_GE(Count(dui_, EXM_SIZE), 1);
  for (const Received& r : g_received)
    if (r.obj == dui_ && r.msg == EXM_SIZE) {
      // The size arrives packed, with the width in the low 16 bits and the height in the high 16:
      // 600 | (500 << 16) is 32,768,600.
      EXPECT_EQ(r.lParam, 600 | (500 << 16));
    }
  EXPECT_NE(Ex_ObjGetFromID(dui_, EXOBJ_CAPTION_ID), 0);
  // This point lies inside the caption bar, in the colour SetUp gave it; y 300 lies below the bar,
  // in the white background.
  EXPECT_EQ(Pixel(300, 20), 0x0088FFu);
  EXPECT_EQ(Pixel(300, 300), 0xFFFFFFu);
}

TEST_F(CoreWindowTest, ObjectsGetSizeMessagesWhenCreatedAndResizedOnly) {
  // y 42 places the object below the caption bar.
  const HEXHANDLE obj = Static(10, 42, 200, 100, dui_, Records);
  ASSERT_NE(obj, 0);
  // Creation alone already sends one size message.
  EXPECT_EQ(Count(obj, EXM_SIZE), 1);
  Ex_ObjSetPos(obj, 0, 0, 0, 300, 150, 2);  // size only
  EXPECT_EQ(Count(obj, EXM_SIZE), 2);
  Ex_ObjSetPos(obj, 0, 50, 60, 0, 0, 1);  // position only
  // Moving without resizing must not add a size message, so the count stays at 2.
  EXPECT_EQ(Count(obj, EXM_SIZE), 2);
  RECT rc{};
  // The client rect is relative to the object itself, so it starts at 0,0 and ends at the size set
  // above, whatever the position.
  ASSERT_EQ(Ex_ObjGetClientRect(obj, &rc), 1);
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.top, 0);
  EXPECT_EQ(rc.right, 300);
  EXPECT_EQ(rc.bottom, 150);
}

TEST_F(CoreWindowTest, UserValuesArePointerSized) {
  int anchor = 0;
  // An address may need the full width of intptr_t, so a store narrower than that would fail the
  // comparison.
  const intptr_t value = reinterpret_cast<intptr_t>(&anchor);
  const HEXHANDLE obj = Static(0, 0, 10, 10, dui_, nullptr);
  Ex_ObjSetLong(obj, EXOL_USERDATA, value);
  EXPECT_EQ(Ex_ObjGetLong(obj, EXOL_USERDATA), value);
}

TEST_F(CoreWindowTest, AHandlersOwnPaintSurvivesTheDefaultHandlingAndChildrenAreClipped) {
  // The parent covers window pixels 100 to 200 in each direction.
  const HEXHANDLE parent = Static(100, 100, 100, 100, dui_, nullptr);
  Ex_ObjSetColor(parent, 0, 0xFF00FF00, 1);
  // The child starts at 50,50 inside the parent, which is window 150, and could reach 350, but
  // only 150 to 200 lies inside the parent.
  const HEXHANDLE child = Static(50, 50, 200, 200, parent, PaintsRed);
  ASSERT_NE(child, 0);
  Ex_DUIShowWindow(dui_, 5, 0, 0, 0);
  // Sending the paint message directly must draw the same as a paint the window scheduled itself.
  Ex_ObjSendMessage(child, EXM_PAINT, 0, 0);
  EXPECT_EQ(Pixel(120, 120), 0x00FF00u);  // the parent's own colour
  EXPECT_EQ(Pixel(175, 175), 0xFF0000u);  // the child's paint, inside the parent
  EXPECT_EQ(Pixel(250, 250), 0xFFFFFFu);  // the child is clipped to its parent
}

// Paints a red band 50 pixels below where the view starts and a green band
// at the very bottom of an object 6,000,000 pixels tall.
constexpr int32_t kTallHeight = 6000000, kTallView = 388;
intptr_t EXDUI_CALL PaintsNearTheBottom(HEXHANDLE hWnd, HEXHANDLE hObj, int32_t msg,
                                        intptr_t wParam, intptr_t lParam, intptr_t*) {
  if (msg == EXM_PAINT) {
    ExPaintStruct ps{};
    if (Ex_ObjBeginPaint(hObj, &ps)) {
      // The frame shows content from 6,000,000 − 388 = 5,999,612 down; a float holds integers
      // exactly up to 16,777,216, so this top is exact.
      const float top = float(kTallHeight - kTallView);
      HEXHANDLE brush = _brush_create(0xFFFF0000);
      // The red band covers content rows 5,999,662 to 5,999,712, which are frame rows 50 to 100
      // and window rows 92 to 142.
      _canvas_fillroundedrect(ps.hCanvas, brush, 50, top + 50, 250, top + 100, 5, 5);
      _brush_setcolor(brush, 0xFF00FF00);
      // The last 20 content rows become frame rows 368 to 388, which are window rows 410 to 430.
      _canvas_fillrect(ps.hCanvas, brush, 0, float(kTallHeight - 20), 300, float(kTallHeight));
      _brush_destroy(brush);
      Ex_ObjEndPaint(hObj, &ps);
    }
  }
  return Ex_ObjDefProc(hWnd, hObj, msg, wParam, lParam);
}

TEST_F(CoreWindowTest, AnObjectMillionsOfPixelsTallIsDrawnWhereItIsScrolledTo) {
  const HEXHANDLE frame = Static(10, 42, 580, kTallView, dui_, nullptr);
  // The content is moved up by its whole excess height, so its bottom edge lines up with the
  // frame's bottom edge.
  const HEXHANDLE content =
      Static(0, -(kTallHeight - kTallView), 580, kTallHeight, frame, PaintsNearTheBottom);
  ASSERT_NE(content, 0);
  Ex_ObjSetColor(content, 0, 0xFFFFFF00, 1);  // yellow behind the bands
  Ex_DUIShowWindow(dui_, 5, 0, 0, 0);
  Ex_WndDispatchPending();
  RECT rc{};
  Ex_ObjGetClientRect(content, &rc);
  EXPECT_EQ(rc.bottom, kTallHeight) << "the object kept its height";
  // Window row 117 is frame row 75, inside the red band, and window x 150 is frame x 140, between
  // the band's 50 and 250.
  EXPECT_EQ(Pixel(150, 42 + 75), 0xFF0000u) << "the red band";
  EXPECT_EQ(Pixel(150, 42 + 40), 0xFFFF00u) << "the background above it";
  // Window x 400 is frame x 390, right of the red band's end at 250.
  EXPECT_EQ(Pixel(400, 42 + 200), 0xFFFF00u) << "the background";
  EXPECT_EQ(Pixel(150, 42 + kTallView - 10), 0x00FF00u) << "the green band at the bottom";
  // Row 435 lies 5 below the frame's bottom edge at 430, so clipping leaves the window background
  // there.
  EXPECT_EQ(Pixel(150, 42 + kTallView + 5), 0xFFFFFFu) << "nothing below the frame";
  // The same through the paint message a client sends itself.
  Ex_ObjSendMessage(content, EXM_PAINT, 0, 0);
  EXPECT_EQ(Pixel(150, 42 + 75), 0xFF0000u);
  EXPECT_EQ(Pixel(150, 42 + kTallView - 10), 0x00FF00u);
}

TEST_F(CoreWindowTest, ScrollInfoRoundTripsAndPositionsAreClamped) {
  // The test expects a scroll control for an object with this style, and none for plain below,
  // which uses the default style.
  const HEXHANDLE frame = Static(10, 42, 580, 388, dui_, Records, 0x50000000);
  EXPECT_NE(Ex_ObjScrollGetControl(frame, 1), 0);
  // Sets a range of 0 to 612 with the position at the maximum.
  Ex_ObjScrollSetInfo(frame, 1, 0x17, 0, 612, 300, 612, 1);
  Ex_ObjScrollShow(frame, 1, 1);
  int32_t min = -1, max = -1, pos = -1;
  ASSERT_NE(Ex_ObjScrollGetInfo(frame, 1, &min, &max, &pos, nullptr), 0);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 612);
  EXPECT_EQ(pos, 612);
  // 5000 lies past the maximum, so it clamps down to 612; -5 below clamps up to 0.
  Ex_ObjScrollSetPos(frame, 1, 5000, 1);
  Ex_ObjScrollGetInfo(frame, 1, &min, &max, &pos, nullptr);
  EXPECT_EQ(pos, 612);
  Ex_ObjScrollSetPos(frame, 1, -5, 1);
  Ex_ObjScrollGetInfo(frame, 1, &min, &max, &pos, nullptr);
  EXPECT_EQ(pos, 0);
  const HEXHANDLE plain = Static(0, 0, 10, 10, dui_, nullptr);
  EXPECT_EQ(Ex_ObjScrollGetControl(plain, 1), 0);
}

TEST_F(CoreWindowTest, BadHandlesAndForgedRecordsAreRefused) {
  const HEXHANDLE obj = Static(0, 0, 10, 10, dui_, Records);
  // The brush is created and then destroyed, so its handle is stale: a value that was once valid.
  const HEXHANDLE brush = _brush_create(0xFF000000);
  _brush_destroy(brush);
  RECT rc{};
  // The bad handles are zero, a stale brush and a value never handed out; each call below must
  // give 0 for all three instead of acting on them.
  for (HEXHANDLE bad : {HEXHANDLE{0}, brush, HEXHANDLE{0x7FFFFFFF}}) {
    EXPECT_EQ(Ex_ObjSetPos(bad, 0, 0, 0, 5, 5, 0), 0);
    EXPECT_EQ(Ex_ObjGetClientRect(bad, &rc), 0);
    EXPECT_EQ(Ex_ObjGetLong(bad, EXOL_USERDATA), 0);
    EXPECT_EQ(Ex_ObjSendMessage(bad, EXM_PAINT, 0, 0), 0);
    EXPECT_EQ(Ex_ObjScrollSetPos(bad, 1, 3, 1), 0);
    // For the stale brush this is a second destroy, which must also fail.
    EXPECT_EQ(_brush_destroy(bad), 0);
    EXPECT_EQ(Ex_ObjGetFromID(bad, 256), 0);
  }
  // An object handle is not a brush, nor a brush an object.
  EXPECT_EQ(_brush_setcolor(obj, 0), 0u);
  // Cleared so that the count below sees only the forged sends.
  g_received.clear();
  // A composition message with a made-up value is refused both by the send and by the default
  // handling, and Records never sees it.
  EXPECT_EQ(Ex_ObjSendMessage(obj, EXM_IME_COMPOSITION, 1234, 0), 0);
  EXPECT_EQ(Ex_ObjDefProc(wnd_, obj, EXM_IME_COMPOSITION, 1234, 0), 0);
  EXPECT_EQ(Count(obj, EXM_IME_COMPOSITION), 0);
}

// Ex_UnInit retires every window, binding and object handle it gave out.
TEST_F(CoreWindowTest, UnInitRetiresEveryWindowAndObjectHandle) {
  using exdui::HandleCount;
  using exdui::HandleKind;
  const HEXHANDLE parent = Static(10, 60, 100, 100, dui_, nullptr);
  // Together with parent, this makes an object inside an object inside the window's binding.
  ASSERT_NE(Static(5, 5, 20, 20, parent, nullptr), 0);
  // There is exactly one window and one binding, both made by SetUp.
  EXPECT_EQ(HandleCount(HandleKind::Window), 1);
  EXPECT_EQ(HandleCount(HandleKind::Dui), 1);
  EXPECT_GE(HandleCount(HandleKind::Object), 3);  // the caption, its buttons, the two above
  Ex_UnInit();
  EXPECT_EQ(HandleCount(HandleKind::Window), 0);
  EXPECT_EQ(HandleCount(HandleKind::Dui), 0);
  EXPECT_EQ(HandleCount(HandleKind::Object), 0);
  // After Ex_UnInit the parent's handle is stale, so reading it gives 0, as for any bad handle.
  EXPECT_EQ(Ex_ObjGetLong(parent, EXOL_USERDATA), 0);
  ASSERT_NE(Ex_Init(0, 0x800902, 0, nullptr, nullptr, 0, nullptr, 0), 0);  // for TearDown
}

TEST(Theme, PackagesThatAreNotSoundGiveTheBuiltInTheme) {
  // Each package below is unsound: empty, shorter than the magic, the magic alone, the magic
  // followed by zero or 0xFF filler, or 64 bytes without the magic.
  const std::string magic = "EXPK";
  const std::vector<std::string> packages = {"",
                                             "EX",
                                             magic,
                                             magic + std::string(12, '\0') + "x",
                                             magic + std::string(20, '\xFF'),
                                             std::string(64, 'A')};
  const exdui::Theme defaults;
  for (const std::string& package : packages) {
    exdui::Theme theme;
    // A value other than the default, so the check below proves that a failed parse resets the
    // theme to its defaults instead of leaving it as it was.
    theme.captionHeight = 99;
    EXPECT_NE(exdui::ParseTheme(package.data(), package.size(), &theme), exdui::ThemeStatus::Loaded)
        << package.size();
    EXPECT_EQ(theme.captionHeight, defaults.captionHeight);
  }
}

}  // namespace
