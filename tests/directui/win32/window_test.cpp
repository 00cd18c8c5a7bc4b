// The Windows backend's window: no system frame, the library's hit areas
// given to the system, Win32 input turned into the seam's events, and the
// back buffer on the screen by pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "directui/backend/backend.h"

namespace {

using namespace exdui;

// Every test reaches the backend through this one table of operations, rather than through a
// window object of its own.
const BackendOps& Ops() { return Backend(); }

// The caption is the top 42 pixels; 6 pixels at the edges resize.
BackendHitArea TestHitAreas(void*, int32_t x, int32_t y) {
  // The corner test comes first, so (598, 498) resizes from the corner instead of falling through
  // to Client. The left edge comes before the caption, so (2, 20) resizes instead of dragging.
  // Traced: (300, 20) gives Caption and (300, 200) gives Client.
  if (x >= 594 && y >= 494) return BackendHitArea::ResizeBottomRight;
  if (x < 6) return BackendHitArea::ResizeLeft;
  if (y < 42) return BackendHitArea::Caption;
  return BackendHitArea::Client;
}

class Win32Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // Init must succeed before any window is made, and LastError's text is added to the failure
    // message.
    ASSERT_TRUE(Ops().Init()) << Ops().LastError();
    const std::u16string title = u"seam window test";
    // The title goes as UTF-16 units with an explicit length, so it needs no terminator. The
    // hit-area routine is passed along with nullptr as its context.
    window_ = Ops().WindowCreate(title.data(), int32_t(title.size()), 40, 40, 600, 500,
                                 TestHitAreas, nullptr);
    ASSERT_NE(window_, nullptr);
    // The raw HWND is looked up by class name and title so the tests can send Win32 messages to it
    // directly.
    hwnd_ = FindWindowW(L"ToviDirectUIWindow", L"seam window test");
    ASSERT_NE(hwnd_, nullptr);
    // The window is made resizable before it is shown, so the size limits given here are in force
    // for every test.
    Ops().WindowSetResizable(window_, true, 160, 120);
    Ops().WindowShow(window_, BackendShow::Show);
  }
  void TearDown() override {
    // TearDown also runs after an ASSERT fails in SetUp, so window_ may still be null here.
    if (window_ != nullptr) Ops().WindowDestroy(window_);
  }

  // Every event that arrives within the time, in order.
  std::vector<BackendEvent> Drain(int ms = 300) {
    std::vector<BackendEvent> events;
    BackendEvent e;
    // Each WaitEvent waits at most 20 ms, so the loop can run past the deadline by about one wait.
    const ULONGLONG until = GetTickCount64() + ULONGLONG(ms);
    while (GetTickCount64() < until) {
      // A wait that times out only loops back to check the deadline again.
      if (!Ops().WaitEvent(&e, 20)) continue;
      // The units are copied into texts_ at once, so tests compare owned strings rather than the
      // pointers the events carry.
      if (e.kind == BackendEventKind::Text) texts_.emplace_back(e.text, size_t(e.textLength));
      events.push_back(e);
    }
    return events;
  }
  // Returns the first event of the kind, or nullptr. The pointer points into the vector it is
  // given and is valid only while that vector lives.
  static const BackendEvent* Find(const std::vector<BackendEvent>& events, BackendEventKind kind) {
    for (const BackendEvent& e : events)
      if (e.kind == kind) return &e;
    return nullptr;
  }

  // Set in SetUp. TearDown destroys it, and the null check there covers a failed creation.
  BackendWindow* window_ = nullptr;
  HWND hwnd_ = nullptr;
  // Collects the text of every Text event that Drain sees, in arrival order, across all of a
  // test's drains.
  std::vector<std::u16string> texts_;
};

TEST_F(Win32Window, HasNoFrameAndTheRequestedClientSize) {
  RECT window, client;
  GetWindowRect(hwnd_, &window);
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 500);
  // Equal window and client sizes mean the window has no system frame around the client area.
  EXPECT_EQ(window.right - window.left, 600);
  EXPECT_EQ(window.bottom - window.top, 500);
  // No size the window never had (its size with the system's frame, while
  // it was being made) reaches the core.
  for (const BackendEvent& e : Drain()) {
    if (e.kind != BackendEventKind::Resized) continue;
    EXPECT_EQ(e.width, 600);
    EXPECT_EQ(e.height, 500);
  }
}

TEST_F(Win32Window, GivesTheSystemTheLibrarysHitAreas) {
  RECT window;
  GetWindowRect(hwnd_, &window);
  auto hit = [&](int x, int y) {
    // WM_NCHITTEST takes screen coordinates, so the window-relative points are offset by the
    // window's top-left corner.
    return SendMessageW(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(window.left + x, window.top + y));
  };
  EXPECT_EQ(hit(300, 20), HTCAPTION);
  EXPECT_EQ(hit(300, 200), HTCLIENT);
  EXPECT_EQ(hit(2, 200), HTLEFT);
  EXPECT_EQ(hit(598, 498), HTBOTTOMRIGHT);
}

TEST_F(Win32Window, PresentsTheBackBufferOnTheScreen) {
  BackendSurface* back = Ops().SurfaceCreate(600, 500);
  BackendCanvas* canvas = Ops().CanvasCreate(back);
  Ops().CanvasClear(canvas, 0xFFFFFFFF);
  BackendPaint blue;
  blue.color = 0xFF1A497D;
  Ops().FillRect(canvas, 0, 0, 600, 42, blue);
  // The canvas is only needed for painting. The surface must outlive the present and is destroyed
  // after the pixels are read.
  Ops().CanvasDestroy(canvas);
  const BackendRect all{0, 0, 600, 500};
  Ops().WindowPresent(window_, back, &all, 1);
  // Draining gives the window time to handle the present before the screen is read back.
  Drain(200);
  HDC dc = GetDC(hwnd_);
  const COLORREF caption = GetPixel(dc, 300, 20);
  const COLORREF body = GetPixel(dc, 300, 300);
  ReleaseDC(hwnd_, dc);
  // 0xFF1A497D is compared here as red 0x1A, green 0x49, blue 0x7D, which is what RGB packs into a
  // COLORREF.
  EXPECT_EQ(caption, RGB(0x1A, 0x49, 0x7D));
  EXPECT_EQ(body, RGB(0xFF, 0xFF, 0xFF));
  Ops().SurfaceDestroy(back);
}

TEST_F(Win32Window, ResizingReportsTheNewClientSize) {
  // Removes the events left over from creation and showing, so only those the test causes are
  // examined.
  Drain(100);
  // Only the size changes. With no frame, the 800 by 600 window size is also the client size that
  // must be reported.
  SetWindowPos(hwnd_, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
  const std::vector<BackendEvent> events = Drain();
  const BackendEvent* resized = Find(events, BackendEventKind::Resized);
  ASSERT_NE(resized, nullptr);
  EXPECT_EQ(resized->width, 800);
  EXPECT_EQ(resized->height, 600);
}

TEST_F(Win32Window, TypingGivesTextAndEnterIsAKeyNotText) {
  Drain(100);
  // Each of these three characters is a single UTF-16 unit and is expected as a text of its own.
  for (wchar_t c : std::wstring(L"hi清")) PostMessageW(hwnd_, WM_CHAR, c, 1);
  // A character beyond the BMP comes in two messages and leaves as one text.
  PostMessageW(hwnd_, WM_CHAR, 0xD83D, 1);
  PostMessageW(hwnd_, WM_CHAR, 0xDE00, 1);
  // Enter arrives both as a key-down and as a '\r' character. Only the key event may reach the
  // core, with key '\r', and no text.
  PostMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(hwnd_, WM_CHAR, '\r', 1);
  PostMessageW(hwnd_, WM_KEYDOWN, VK_LEFT, 1);
  const std::vector<BackendEvent> events = Drain();
  EXPECT_EQ(texts_, (std::vector<std::u16string>{u"h", u"i", u"清", u"😀"}));
  std::vector<int32_t> keys;
  for (const BackendEvent& e : events)
    if (e.kind == BackendEventKind::KeyDown) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<int32_t>{'\r', 0x40000050}));
}

TEST_F(Win32Window, MouseAndWheelArriveInClientCoordinates) {
  Drain(100);
  // Button messages carry client coordinates in lParam, so the event's x and y must equal them
  // unchanged.
  PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 80));
  PostMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(121, 81));
  RECT window;
  GetWindowRect(hwnd_, &window);
  // WM_MOUSEWHEEL carries screen coordinates, so they are offset from the window origin and must
  // come back as client (50, 60). A delta of 2 * WHEEL_DELTA is expected as 2 notches, and
  // WORD(-WHEEL_DELTA) as -1.
  PostMessageW(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA * 2),
               MAKELPARAM(window.left + 50, window.top + 60));
  PostMessageW(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)),
               MAKELPARAM(window.left + 50, window.top + 60));
  const std::vector<BackendEvent> events = Drain();
  const BackendEvent* down = Find(events, BackendEventKind::MouseDown);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->x, 120);
  EXPECT_EQ(down->y, 80);
  EXPECT_EQ(down->button, kButtonLeft);
  EXPECT_EQ(down->buttons, kHeldLeft);
  std::vector<int32_t> notches;
  for (const BackendEvent& e : events)
    if (e.kind == BackendEventKind::Wheel) {
      notches.push_back(e.notches);
      EXPECT_EQ(e.x, 50);
      EXPECT_EQ(e.y, 60);
    }
  EXPECT_EQ(notches, (std::vector<int32_t>{2, -1}));
}

// The system moves the window from the caption; the library sees each press
// there (two make its double click), and the system does not maximise.
TEST_F(Win32Window, CaptionPressesReachTheLibraryAndDoubleClicksDoNotMaximise) {
  Drain(100);
  // A caption double click is posted directly. It must be reported as a press and must not zoom
  // the window.
  PostMessageW(hwnd_, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(100, 20));
  const std::vector<BackendEvent> events = Drain();
  EXPECT_NE(Find(events, BackendEventKind::CaptionPressed), nullptr);
  EXPECT_FALSE(IsZoomed(hwnd_));
}

TEST_F(Win32Window, ClosingAsksInsteadOfDestroying) {
  Drain(100);
  // The test expects a CloseRequested event and a window that still exists after WM_CLOSE.
  PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  const std::vector<BackendEvent> events = Drain();
  EXPECT_NE(Find(events, BackendEventKind::CloseRequested), nullptr);
  EXPECT_TRUE(IsWindow(hwnd_));
}

// This test has no fixture, so it calls Init itself. The emoji is two UTF-16 units, so the sizes
// compared are unit counts.
TEST(Win32Clipboard, RoundTripsUtf16) {
  ASSERT_TRUE(Ops().Init());
  const std::u16string text = u"复制 copy 😀";
  ASSERT_TRUE(Ops().ClipboardSet(text.data(), int32_t(text.size())));
  // A null buffer with zero capacity asks only for the length.
  EXPECT_EQ(Ops().ClipboardGet(nullptr, 0), int32_t(text.size()));
  // The buffer is exactly as long as the text, with no room for a terminator, and all units are
  // still expected back.
  std::u16string back(text.size(), u'\0');
  EXPECT_EQ(Ops().ClipboardGet(back.data(), int32_t(back.size())), int32_t(text.size()));
  EXPECT_EQ(back, text);
}

}  // namespace
