// The "Edit" class in the real library, in a real window of the backend,
// driven by input events posted to the library's loop as the backend would
// give them, checked by its messages, its text and pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "directui/backend/backend.h"
#include "directui/core/keys.h"
#include "directui/core/utf.h"
#include "directui/include/exdui_export.h"
#include "directui/core/testing.h"
#include "directui/core/window.h"
#include "tests/support/failure_screenshot.h"
#include "tests/support/offscreen_window.h"
#include "tests/support/pixels.h"

namespace exdui {
namespace {

// The input box as the client makes it.
constexpr int kBoxX = 10, kBoxY = 440, kBoxW = 580, kBoxH = 50;

struct Received {
  int32_t msg;
  intptr_t wParam;
  int32_t textLength;  // the box's text length when the handler got the message
};
std::vector<Received> g_received;
// Text typed, from inside the handler, when the character 'a' arrives: the
// handler then runs a nested loop, as the client's conversation turn does.
const char* g_typedInsideHandler = nullptr;

// Posts committed text, as the backend gives what the keyboard or the IME
// typed; the text is copied, so `utf16` may go at once.
bool PostText(HEXHANDLE window, const std::u16string& utf16) {
  BackendEvent e;
  e.kind = BackendEventKind::Text;
  e.text = utf16.data();
  e.textLength = static_cast<int32_t>(utf16.size());
  return PostEventForTesting(window, e);
}

// Like the client's input handler: outline and white fill on 20, records
// 258 and 20, returns 0 for everything.
intptr_t EXDUI_CALL OnInput(HEXHANDLE hWnd, HEXHANDLE hObj, int32_t msg, intptr_t wParam, intptr_t,
                            intptr_t*) {
  if (msg == EXM_CHAR || msg == EXM_ERASEBKGND)
    g_received.push_back({msg, wParam, Ex_ObjGetTextLength(hObj)});
  if (msg == EXM_CHAR && wParam == u'a' && g_typedInsideHandler != nullptr) {
    EXPECT_TRUE(PostText(hWnd, Utf8ToUtf16(g_typedInsideHandler)));
    g_typedInsideHandler = nullptr;
    for (int i = 0; i < 5; ++i) Ex_WndDispatchPending();
  }
  if (msg == EXM_ERASEBKGND) {
    RECT rc{};
    Ex_ObjGetClientRect(hObj, &rc);
    HEXHANDLE brush = _brush_create(0xFF000000);
    HEXHANDLE canvas = static_cast<HEXHANDLE>(wParam);
    _canvas_drawrect(canvas, brush, rc.left, rc.top, rc.right, rc.bottom, 1.0f, 0);
    _brush_setcolor(brush, 0xFFFFFFFF);
    _canvas_fillrect(canvas, brush, rc.left, rc.top, rc.right, rc.bottom);
    _brush_destroy(brush);
  }
  return 0;
}

// A handler that runs the default handling itself and returns its result.
intptr_t EXDUI_CALL CallsDefault(HEXHANDLE hWnd, HEXHANDLE hObj, int32_t msg, intptr_t wParam,
                                 intptr_t lParam, intptr_t*) {
  return Ex_ObjDefProc(hWnd, hObj, msg, wParam, lParam);
}

class EditClassTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_shell::UseOffscreenDisplay(); }

  void SetUp() override {
    g_received.clear();
    const test_shell::OffscreenWindow opened =
        test_shell::OpenOffscreenWindow(u"edit", 600, 500, test_shell::kClientBindStyle, nullptr);
    hWnd_ = opened.wnd;
    dui_ = opened.dui;
    ASSERT_NE(hWnd_, 0);
    ASSERT_NE(dui_, 0);
    box_ = Ex_ObjCreateEx(0xC8000000, u"Edit", nullptr, static_cast<uint32_t>(-1), kBoxX, kBoxY,
                          kBoxW, kBoxH, dui_, 1000, 0x24, 0, 0, OnInput);
    ASSERT_NE(box_, 0);
    Ex_DUIShowWindow(dui_, 5, 0, 0, 0);
    Pump();
  }

  void TearDown() override {
    g_typedInsideHandler = nullptr;
    if (dui_ != 0) test_shell::SaveScreenshotIfFailed("edit_class", Screen());
    Ex_UnInit();
  }

  void Pump() { test_shell::PumpMessages(); }

  // What the window shows, after every pending paint.
  test_shell::PixelView Screen() {
    test_shell::PixelView view;
    FlushForTesting(dui_);
    view.pixels = BackBufferPixels(dui_, &view.width, &view.height, &view.stride);
    return view;
  }

  // Hands the library one input event as the backend's WaitEvent would give
  // it, and lets the loop handle it.
  void Deliver(const BackendEvent& e) {
    EXPECT_TRUE(PostEventForTesting(dui_, e));
    Pump();
  }

  void Type(const char* utf8) {
    EXPECT_TRUE(PostText(dui_, Utf8ToUtf16(utf8)));
    Pump();
  }

  // A key pressed and released, with the modifiers held (kMod* bits).
  void Key(int32_t key, uint32_t mods = 0) {
    BackendEvent e;
    e.kind = BackendEventKind::KeyDown;
    e.key = key;
    e.modifiers = mods;
    EXPECT_TRUE(PostEventForTesting(dui_, e));
    e.kind = BackendEventKind::KeyUp;
    EXPECT_TRUE(PostEventForTesting(dui_, e));
    Pump();
  }

  // The IME's composition so far, the cursor `cursor` units into it; an
  // empty one ends it.
  void Compose(const char* utf8, int cursor) {
    const std::u16string text = Utf8ToUtf16(utf8);
    BackendEvent e;
    e.kind = BackendEventKind::Composition;
    e.text = text.data();
    e.textLength = static_cast<int32_t>(text.size());
    e.cursor = cursor;
    Deliver(e);
  }

  // The left button pressed, dragged or released at a point of the box (box
  // coordinates).
  void Mouse(BackendEventKind kind, int x, int y, uint8_t clicks = 1) {
    BackendEvent e;
    e.kind = kind;
    e.x = kBoxX + x;
    e.y = kBoxY + y;
    if (kind != BackendEventKind::MouseMove) {
      e.button = kButtonLeft;
      e.clicks = clicks;
    }
    e.buttons = kind == BackendEventKind::MouseUp ? 0u : uint32_t{kHeldLeft};
    Deliver(e);
  }

  // The system clipboard, through the backend as the box uses it.
  static std::string Clipboard() {
    const int32_t length = Backend().ClipboardGet(nullptr, 0);
    std::u16string text(static_cast<size_t>(std::max(length, 0)), u'\0');
    const int32_t got = Backend().ClipboardGet(text.data(), length);
    text.resize(static_cast<size_t>(std::clamp(got, 0, length)));
    return Utf16ToUtf8(text);
  }
  static bool SetClipboard(const char* utf8) {
    const std::u16string text = Utf8ToUtf16(utf8);
    return Backend().ClipboardSet(text.data(), static_cast<int32_t>(text.size()));
  }

  std::u16string Text() {
    int32_t length = Ex_ObjGetTextLength(box_);
    std::u16string text(static_cast<size_t>(length) + 1, u'\xFFFF');
    int32_t copied = Ex_ObjGetText(box_, text.data(), (length + 1) * 2);
    EXPECT_EQ(copied, length);
    EXPECT_EQ(text[static_cast<size_t>(length)], u'\0');
    text.resize(static_cast<size_t>(length));
    return text;
  }
  std::string Utf8() { return Utf16ToUtf8(Text()); }

  int Count(int32_t msg, intptr_t wParam) {
    int n = 0;
    for (const Received& r : g_received) n += r.msg == msg && r.wParam == wParam;
    return n;
  }

  // Pixels of the shown window in [x0, x1) x [y0, y1) matching `test`.
  template <class Test>
  int CountPixels(int x0, int y0, int x1, int y1, Test test) {
    const test_shell::PixelView screen = Screen();
    if (screen.empty()) return -1;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = screen.Word(x, y);
        n += test((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      }
    return n;
  }
  // Dark pixels inside the box's outline, where only text and caret go.
  int DarkInBox(int x0 = 2, int x1 = kBoxW - 2) {
    return CountPixels(kBoxX + x0, kBoxY + 2, kBoxX + x1, kBoxY + kBoxH - 2,
                       [](int r, int g, int b) { return r + g + b < 300; });
  }
  int WhiteInBox() {
    return CountPixels(kBoxX + 2, kBoxY + 2, kBoxX + kBoxW - 2, kBoxY + kBoxH - 2,
                       [](int r, int g, int b) { return r > 250 && g > 250 && b > 250; });
  }

  HEXHANDLE hWnd_ = 0;
  HEXHANDLE dui_ = 0;
  HEXHANDLE box_ = 0;
};

TEST_F(EditClassTest, TypedTextReachesHandlerUnitByUnitAndIsKept) {
  Type("hi");
  Type("你");
  Type("😀");
  EXPECT_EQ(Utf8(), "hi你😀");
  EXPECT_EQ(Ex_ObjGetTextLength(box_), 5);
  std::vector<intptr_t> chars;
  std::vector<int32_t> lengths;
  for (const Received& r : g_received) {
    if (r.msg != EXM_CHAR) continue;
    chars.push_back(r.wParam);
    lengths.push_back(r.textLength);
  }
  EXPECT_EQ(chars, (std::vector<intptr_t>{'h', 'i', 0x4F60, 0xD83D, 0xDE00}));
  // The handler sees each character before the box inserts it.
  EXPECT_EQ(lengths, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(EditClassTest, EnterKeysDeliverThirteenOnceAndInsertNothing) {
  Type("hi");
  Key(EXVK_RETURN);
  EXPECT_EQ(Count(EXM_CHAR, 13), 1);
  Key(EXVK_KP_ENTER);
  EXPECT_EQ(Count(EXM_CHAR, 13), 2);
  Key(EXVK_M, kModLeftCtrl);
  EXPECT_EQ(Count(EXM_CHAR, 13), 3);
  // The box keeps its text after Enter.
  EXPECT_EQ(Utf8(), "hi");
}

TEST_F(EditClassTest, EditingKeys) {
  struct Row {
    const char* name;
    std::vector<std::pair<int32_t, uint32_t>> keys;
    const char* typedAfter;
    const char* expected;
  };
  const Row rows[] = {
      {"backspace", {{EXVK_BACKSPACE, 0}}, "", "abc😀d"},
      {"backspace over pair",
       {{EXVK_BACKSPACE, 0}, {EXVK_BACKSPACE, 0}, {EXVK_BACKSPACE, 0}},
       "",
       "abc"},
      {"delete at end", {{EXVK_DELETE, 0}}, "", "abc😀de"},
      {"home then delete", {{EXVK_HOME, 0}, {EXVK_DELETE, 0}}, "", "bc😀de"},
      {"left twice then type", {{EXVK_LEFT, 0}, {EXVK_LEFT, 0}}, "X", "abc😀Xde"},
      {"left over pair", {{EXVK_LEFT, 0}, {EXVK_LEFT, 0}, {EXVK_LEFT, 0}}, "X", "abcX😀de"},
      {"shift left selects",
       {{EXVK_LEFT, kModLeftShift}, {EXVK_LEFT, kModLeftShift}},
       "X",
       "abc😀X"},
      {"shift home selects", {{EXVK_LEFT, 0}, {EXVK_HOME, kModRightShift}}, "", "abc😀de"},
      {"shift home then delete",
       {{EXVK_LEFT, 0}, {EXVK_HOME, kModShift}, {EXVK_DELETE, 0}},
       "",
       "e"},
      {"home, end", {{EXVK_HOME, 0}, {EXVK_END, 0}}, "X", "abc😀deX"},
      {"shift right from home", {{EXVK_HOME, 0}, {EXVK_RIGHT, kModShift}}, "X", "Xbc😀de"},
      {"ctrl a then backspace", {{EXVK_A, kModLeftCtrl}, {EXVK_BACKSPACE, 0}}, "", ""},
      {"ctrl a then type", {{EXVK_A, kModRightCtrl}}, "new", "new"},
  };
  for (const Row& row : rows) {
    Key(EXVK_A, kModCtrl);
    Key(EXVK_BACKSPACE);
    ASSERT_EQ(Utf8(), "") << row.name;
    Type("abc😀de");
    for (const auto& [key, mods] : row.keys) Key(key, mods);
    if (*row.typedAfter) Type(row.typedAfter);
    EXPECT_EQ(Utf8(), row.expected) << row.name;
  }
  // No editing key types a control character.
  for (const Received& r : g_received)
    if (r.msg == EXM_CHAR) {
      EXPECT_GE(r.wParam, 0x20);
    }
}

// One text event delivers its characters one by one; a handler that runs a
// nested loop in between (and so takes more text events) must not change
// what the rest of the first event delivers.
TEST_F(EditClassTest, TextEventSurvivesANestedLoopInTheHandler) {
  g_typedInsideHandler = "xyz";
  Type("abc");
  EXPECT_EQ(g_typedInsideHandler, nullptr) << "the handler never ran its nested loop";
  // 'a' goes in after its handler returns, so the nested text comes first.
  EXPECT_EQ(Utf8(), "xyzabc");
}

TEST_F(EditClassTest, CtrlArrowsMoveByWord) {
  struct Row {
    const char* name;
    std::vector<std::pair<int32_t, uint32_t>> keys;
    const char* expected;  // after typing "X"
  };
  const Row rows[] = {
      {"ctrl left from the end", {{EXVK_LEFT, kModLeftCtrl}}, "hello big Xworld"},
      {"ctrl left twice",
       {{EXVK_LEFT, kModLeftCtrl}, {EXVK_LEFT, kModRightCtrl}},
       "hello Xbig world"},
      {"ctrl right from home", {{EXVK_HOME, 0}, {EXVK_RIGHT, kModLeftCtrl}}, "hello Xbig world"},
      {"ctrl right twice",
       {{EXVK_HOME, 0}, {EXVK_RIGHT, kModLeftCtrl}, {EXVK_RIGHT, kModLeftCtrl}},
       "hello big Xworld"},
      {"ctrl right at the end stays", {{EXVK_RIGHT, kModLeftCtrl}}, "hello big worldX"},
      {"ctrl shift left selects the word",
       {{EXVK_LEFT, kModLeftCtrl | kModLeftShift}},
       "hello big X"},
      {"ctrl shift right selects word and blank",
       {{EXVK_HOME, 0}, {EXVK_RIGHT, kModLeftCtrl | kModLeftShift}},
       "Xbig world"},
  };
  for (const Row& row : rows) {
    Key(EXVK_A, kModCtrl);
    Key(EXVK_BACKSPACE);
    Type("hello big world");
    for (const auto& [key, mods] : row.keys) Key(key, mods);
    Type("X");
    EXPECT_EQ(Utf8(), row.expected) << row.name;
  }
}

TEST_F(EditClassTest, ClipboardCopyCutPaste) {
  Type("hello world");
  Key(EXVK_A, kModCtrl);
  Key(EXVK_C, kModCtrl);
  EXPECT_EQ(Clipboard(), "hello world");
  Key(EXVK_END);
  Key(EXVK_V, kModCtrl);
  EXPECT_EQ(Utf8(), "hello worldhello world");

  Key(EXVK_HOME);
  for (int i = 0; i < 5; ++i) Key(EXVK_RIGHT, kModShift);
  Key(EXVK_X, kModCtrl);
  EXPECT_EQ(Utf8(), " worldhello world");
  EXPECT_EQ(Clipboard(), "hello");

  // Pasted line breaks become blanks: the box stays one line.
  ASSERT_TRUE(SetClipboard("你好\r\nthere"));
  Key(EXVK_A, kModCtrl);
  Key(EXVK_V, kModCtrl);
  EXPECT_EQ(Utf8(), "你好 there");
  // Pasting reaches the handler as no character messages.
  EXPECT_EQ(Count(EXM_CHAR, 0x4F60), 0);
}

TEST_F(EditClassTest, ImeCompositionShownThenCommitted) {
  Type("a");
  int before = DarkInBox();
  Compose("nihao", 5);
  // Not text yet, but shown: more dark pixels than "a" alone.
  EXPECT_EQ(Utf8(), "a");
  EXPECT_GT(DarkInBox(), before + 20);
  Type("你好");
  Compose("", 0);
  EXPECT_EQ(Utf8(), "a你好");
  EXPECT_EQ(Count(EXM_CHAR, 0x4F60), 1);
  EXPECT_EQ(Count(EXM_CHAR, 0x597D), 1);
  // A cancelled composition leaves the text alone.
  Compose("xyz", 3);
  Compose("", 0);
  EXPECT_EQ(Utf8(), "a你好");
}

TEST_F(EditClassTest, HandlerPaintsWhiteBackgroundOnEraseMessage) {
  FlushForTesting(dui_);
  bool withCanvas = false;
  for (const Received& r : g_received) withCanvas |= r.msg == EXM_ERASEBKGND && r.wParam != 0;
  EXPECT_TRUE(withCanvas);
  // Nothing typed: the box is white but for the caret.
  int inner = (kBoxW - 4) * (kBoxH - 4);
  EXPECT_GT(WhiteInBox(), inner * 95 / 100);
}

TEST_F(EditClassTest, TypedTextIsDarkInsideTheBoxAndStaysAfterEnter) {
  Key(EXVK_A, kModCtrl);  // nothing to select; must not disturb
  Type("hello");
  int typed = DarkInBox(2, kBoxW / 2);
  EXPECT_GT(typed, 40);
  Key(EXVK_RETURN);
  EXPECT_GT(DarkInBox(2, kBoxW / 2), 40);
  Key(EXVK_A, kModCtrl);
  Key(EXVK_BACKSPACE);
  // Only the caret may stay dark once the text is gone.
  EXPECT_LT(DarkInBox(2, kBoxW / 2), 40);
}

TEST_F(EditClassTest, ClickPlacesCaretAndDragSelects) {
  Type("abcdefghij");
  // Click far left of the text: the caret goes to the start.
  Mouse(BackendEventKind::MouseDown, 3, kBoxH / 2);
  Mouse(BackendEventKind::MouseUp, 3, kBoxH / 2);
  Type("X");
  EXPECT_EQ(Utf8(), "Xabcdefghij");
  // Click far right: the caret goes to the end.
  Mouse(BackendEventKind::MouseDown, kBoxW - 10, kBoxH / 2);
  Mouse(BackendEventKind::MouseUp, kBoxW - 10, kBoxH / 2);
  Type("Y");
  EXPECT_EQ(Utf8(), "XabcdefghijY");
  // Drag from the start to past the end selects everything.
  Mouse(BackendEventKind::MouseDown, 2, kBoxH / 2);
  Mouse(BackendEventKind::MouseMove, kBoxW / 2, kBoxH / 2);
  Mouse(BackendEventKind::MouseMove, kBoxW - 4, kBoxH / 2);
  Mouse(BackendEventKind::MouseUp, kBoxW - 4, kBoxH / 2);
  Type("Z");
  EXPECT_EQ(Utf8(), "Z");
}

TEST_F(EditClassTest, HandlerCallingDefaultGetsItOnce) {
  // A second box above the first; a click gives it the focus.
  HEXHANDLE other = Ex_ObjCreateEx(0, u"Edit", nullptr, static_cast<uint32_t>(-1), kBoxX, 300,
                                   kBoxW, kBoxH, dui_, 1001, 0x24, 0, 0, CallsDefault);
  ASSERT_NE(other, 0);
  Mouse(BackendEventKind::MouseDown, 20, 300 - kBoxY + kBoxH / 2);
  Mouse(BackendEventKind::MouseUp, 20, 300 - kBoxY + kBoxH / 2);
  Type("ab");
  Key(EXVK_BACKSPACE);
  Type("c");
  std::u16string text(8, u'\0');
  EXPECT_EQ(Ex_ObjGetText(other, text.data(), 16), 2);
  EXPECT_EQ(Utf16ToUtf8(text.c_str()), "ac");
  EXPECT_EQ(Utf8(), "");  // the first box lost the focus and got nothing
}

TEST_F(EditClassTest, DoubleClickSelectsWord) {
  Type("one two");
  Mouse(BackendEventKind::MouseDown, 8, kBoxH / 2);
  Mouse(BackendEventKind::MouseUp, 8, kBoxH / 2);
  Mouse(BackendEventKind::MouseDown, 8, kBoxH / 2, 2);
  Mouse(BackendEventKind::MouseUp, 8, kBoxH / 2, 2);
  Type("1");
  EXPECT_EQ(Utf8(), "1 two");
}

TEST_F(EditClassTest, SelectionIsHighlighted) {
  Type("selected");
  auto blue = [](int r, int g, int b) { return b > 200 && r < 100 && g > 100 && g < 200; };
  EXPECT_EQ(CountPixels(kBoxX, kBoxY, kBoxX + kBoxW, kBoxY + kBoxH, blue), 0);
  Key(EXVK_A, kModCtrl);
  EXPECT_GT(CountPixels(kBoxX, kBoxY, kBoxX + kBoxW, kBoxY + kBoxH, blue), 200);
}

TEST_F(EditClassTest, CaretBlinkRepaintsOnlyTheCaret) {
  Type("hi");
  Window* w = WindowFromDui(dui_);
  ASSERT_NE(w, nullptr);
  FlushForTesting(dui_);
  int darkWithCaret = DarkInBox();
  w->paintedPixels = 0;
  Ex_ObjSendMessage(box_, EXM_TIMER, 1, 0);  // one blink: the caret goes off
  FlushForTesting(dui_);
  int64_t painted = w->paintedPixels;
  EXPECT_GT(painted, 0);
  EXPECT_LE(painted, 8 * kBoxH);  // a few pixels wide, at most the box's height
  int darkWithoutCaret = DarkInBox();
  EXPECT_LT(darkWithoutCaret, darkWithCaret);
  Ex_ObjSendMessage(box_, EXM_TIMER, 1, 0);
  EXPECT_EQ(DarkInBox(), darkWithCaret);
}

TEST_F(EditClassTest, NoCaretWithoutFocus) {
  // The window has the keyboard, and the caret's blink starts over with it,
  // however long the display took to give it.
  BackendEvent gained;
  gained.kind = BackendEventKind::FocusGained;
  Deliver(gained);
  int withCaret = DarkInBox();
  EXPECT_GT(withCaret, 10);  // empty box: the dark pixels are the caret's
  BackendEvent lost;
  lost.kind = BackendEventKind::FocusLost;
  Deliver(lost);
  EXPECT_EQ(DarkInBox(), 0);
  Ex_ObjSendMessage(box_, EXM_TIMER, 1, 0);  // a stray blink shows no caret
  EXPECT_EQ(DarkInBox(), 0);
}

TEST_F(EditClassTest, GetTextHonoursByteLimit) {
  Type("hello");
  char16_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'\xAAAA');
  EXPECT_EQ(Ex_ObjGetText(box_, buffer, 6), 2);
  EXPECT_EQ(buffer[0], u'h');
  EXPECT_EQ(buffer[1], u'e');
  EXPECT_EQ(buffer[2], u'\0');
  EXPECT_EQ(buffer[3], u'\xAAAA');
  EXPECT_EQ(Ex_ObjGetText(box_, buffer, 1), 0);
  EXPECT_EQ(Ex_ObjGetText(box_, buffer, 0), 0);
  EXPECT_EQ(Ex_ObjGetText(box_, nullptr, 100), 0);
  EXPECT_EQ(Ex_ObjGetText(0, buffer, 16), 0);
  EXPECT_EQ(Ex_ObjGetTextLength(0), 0);
}

}  // namespace
}  // namespace exdui
