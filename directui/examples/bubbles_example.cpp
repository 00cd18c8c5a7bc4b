// A window with the library's caption bar, a scrolling list of speech bubbles
// and an edit box: Enter adds the typed text as a new bubble.
//
// Run it from the build directory, where the theme package Default.ext lies.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "directui/include/exdui_export.h"

namespace {

constexpr int kListId = 100;
constexpr int kEditId = 101;
constexpr float kFrameWidth = 580;
constexpr float kViewHeight = 388;

// State shared by the handlers: OnContent writes contentHeight while painting, and Relayout reads
// it right after sending EXM_PAINT.
struct Example {
  HEXHANDLE dui = 0;
  HEXHANDLE frame = 0;
  HEXHANDLE content = 0;
  HEXHANDLE font = 0;
  std::vector<std::u16string> bubbles;
  int contentHeight = 0;
};
Example gExample;

// Lays the bubbles out from the top; returns the height they take.
int PaintBubbles(HEXHANDLE canvas, float width) {
  // y starts at a 10-pixel top margin, and each bubble advances it by text height + 14 padding +
  // 10 gap. A 20-pixel text at y 10 ends at 44, and the next bubble starts at 54. The returned
  // height includes the last gap.
  float y = 10;
  for (size_t i = 0; i < gExample.bubbles.size(); ++i) {
    const std::u16string& text = gExample.bubbles[i];
    // Odd indices are drawn on the right in dark blue with white text, even ones on the left in
    // grey.
    const bool mine = i % 2 == 1;
    float tw = 0, th = 0;
    // The wrap width leaves 60-pixel margins on both sides plus 20 of padding; the 9999 height
    // does not limit the lines.
    _canvas_calctextsize(canvas, gExample.font, text.c_str(), -1, 0, 0, width - 140, 9999.0f, &tw,
                         &th);
    // With width 568 and tw 200, a right-hand bubble spans 288 to 508.
    const float left = mine ? width - 60 - tw - 20 : 60;
    const float right = mine ? width - 60 : 60 + tw + 20;
    const float bottom = y + th + 14;
    HEXHANDLE brush = _brush_create(mine ? 0xFF1A497D : 0xFFE5E5E5);
    _canvas_fillroundedrect(canvas, brush, left, y, right, bottom, 6, 6);
    _brush_setcolor(brush, mine ? 0xFF7FA8D6 : 0xFF9A9A9A);
    const float cx = mine ? width - 40 : 20;
    // A 30-pixel square with radius 15 is a circle, placed inside the 60-pixel margin.
    _canvas_fillroundedrect(canvas, brush, cx, y, cx + 30, y + 30, 15, 15);  // an avatar dot
    _brush_destroy(brush);
    _canvas_drawtext(canvas, gExample.font, mine ? 0xFFFFFFFF : 0xFF000000, text.c_str(), -1, 0,
                     left + 10, y + 7, right - 10, bottom);
    y = bottom + 10;
  }
  return static_cast<int>(y);
}

intptr_t EXDUI_CALL OnContent(HEXHANDLE hWnd, HEXHANDLE obj, int32_t msg, intptr_t wParam,
                              intptr_t lParam, intptr_t*) {
  if (msg == EXM_PAINT) {
    ExPaintStruct ps{};
    if (Ex_ObjBeginPaint(obj, &ps)) {
      // Frame width less 12 keeps the text clear of the frame's scroll bar (EXOS_VSCROLL is 12
      // pixels wide).
      gExample.contentHeight = PaintBubbles(ps.hCanvas, kFrameWidth - 12);
      Ex_ObjEndPaint(obj, &ps);
    }
  }
  return Ex_ObjDefProc(hWnd, obj, msg, wParam, lParam);
}

// Sizes the content to what was drawn and shows its bottom.
void Relayout() {
  // Runs OnContent, which measures the bubbles into contentHeight when Ex_ObjBeginPaint succeeds.
  // This must come before the height is used below.
  Ex_ObjSendMessage(gExample.content, EXM_PAINT, 0, 0);
  // With contentHeight 500, overflow is 112, so the content moves to y -112 and the scroll range
  // 0..112 starts at its end, showing the last bubble. A content that fits gives overflow ≤ 0:
  // position and range become 0 and the bar is hidden.
  const int overflow = gExample.contentHeight - static_cast<int>(kViewHeight);
  // Flag 2 is EXSWP_NOMOVE (size only); the next call's flag 1 is EXSWP_NOSIZE (move only).
  Ex_ObjSetPos(gExample.content, 0, 0, 0, static_cast<int>(kFrameWidth), gExample.contentHeight, 2);
  Ex_ObjSetPos(gExample.content, 0, 0, overflow > 0 ? -overflow : 0, 0, 0, 1);
  // Mask 0x17 is EXSIF_ALL: range, page of 300, position and track position.
  Ex_ObjScrollSetInfo(gExample.frame, 1, 0x17, 0, overflow > 0 ? overflow : 0, 300,
                      overflow > 0 ? overflow : 0, 1);
  Ex_ObjScrollShow(gExample.frame, 1, overflow > 0 ? 1 : 0);
}

intptr_t EXDUI_CALL OnFrame(HEXHANDLE hWnd, HEXHANDLE obj, int32_t msg, intptr_t wParam,
                            intptr_t lParam, intptr_t*) {
  // Line codes step 60 pixels and thumb codes take the track position; other codes keep pos. The
  // result is clamped, and the content is shifted up by exactly pos.
  if (msg == EXM_VSCROLL) {
    int32_t min = 0, max = 0, pos = 0;
    Ex_ObjScrollGetInfo(obj, 1, &min, &max, &pos, nullptr);
    const int code = static_cast<int>(wParam & 0xFFFF);
    if (code == EXSB_LINEUP) pos -= 60;
    if (code == EXSB_LINEDOWN) pos += 60;
    if (code == EXSB_THUMBTRACK || code == EXSB_THUMBPOSITION)
      pos = Ex_ObjScrollGetTrackPos(obj, 1);
    pos = pos < min ? min : (pos > max ? max : pos);
    Ex_ObjScrollSetPos(obj, 1, pos, 1);
    Ex_ObjSetPos(gExample.content, 0, 0, -pos, 0, 0, 1);
  }
  return Ex_ObjDefProc(hWnd, obj, msg, wParam, lParam);
}

intptr_t EXDUI_CALL OnEdit(HEXHANDLE, HEXHANDLE obj, int32_t msg, intptr_t wParam, intptr_t,
                           intptr_t*) {
  // wParam is the canvas. The 0.5 offsets put the 1-pixel border on whole pixels.
  if (msg == EXM_ERASEBKGND) {
    RECT rc{};
    Ex_ObjGetClientRect(obj, &rc);
    HEXHANDLE brush = _brush_create(0xFFFFFFFF);
    _canvas_fillrect(static_cast<HEXHANDLE>(wParam), brush, 0, 0, rc.right, rc.bottom);
    _brush_setcolor(brush, 0xFF808080);
    _canvas_drawrect(static_cast<HEXHANDLE>(wParam), brush, 0.5f, 0.5f, rc.right - 0.5f,
                     rc.bottom - 0.5f, 1, 0);
    _brush_destroy(brush);
  } else if (msg == EXM_CHAR && wParam == 13) {
    // One extra unit holds the terminator. Ex_ObjGetText takes bytes, hence × 2. "hi" gives 3
    // units, 6 bytes, then a resize back to 2.
    std::u16string text(static_cast<size_t>(Ex_ObjGetTextLength(obj)) + 1, u'\0');
    Ex_ObjGetText(obj, text.data(), static_cast<int32_t>(text.size() * 2));
    text.resize(text.size() - 1);
    if (!text.empty()) {
      gExample.bubbles.push_back(text);
      Relayout();
    }
  }
  return 0;
}

intptr_t EXDUI_CALL OnWindow(HEXHANDLE, HEXHANDLE, int32_t, intptr_t, intptr_t, intptr_t*) {
  return 0;
}

std::string ReadTheme() {
  // A missing file yields an empty string.
  std::ifstream in("Default.ext", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main() {
  const std::string theme = ReadTheme();
  Ex_Init(0, 0, 0, nullptr, theme.data(), static_cast<intptr_t>(theme.size()), nullptr, 0);
  const HEXHANDLE wnd =
      Ex_WndCreate(0, nullptr, u"DirectUI example: bubbles", 0, 0, 600, 500, 0, 0);
  // 0x30D07 combines all three caption buttons, moveable, title, sizeable, EXWS_CAPTION and
  // double-click maximise. Without a binding there is nothing to show, so the program exits with
  // 1.
  gExample.dui = Ex_DUIBindWindowEx(wnd, 0, 0x30D07, 0, OnWindow);
  if (gExample.dui == 0) return 1;
  Ex_DUISetLong(gExample.dui, EXWL_BACKGROUNDCOLOR, static_cast<intptr_t>(0xFFFFFFFF));
  // The caption object with ID 256 exists because the binding asked for EXWS_CAPTION.
  Ex_ObjSetColor(Ex_ObjGetFromID(gExample.dui, EXOBJ_CAPTION_ID), 0, 0xFF0088FF, 1);
  gExample.font = _font_createfromfamily(u"sans-serif", 16, 0);

  // The frame sits below the caption bar. 0x50000000 is EXOS_VSCROLL | EXOS_VISIBLE.
  gExample.frame = Ex_ObjCreateEx(static_cast<uint32_t>(-1), u"Static", nullptr, 0x50000000, 10, 42,
                                  static_cast<int>(kFrameWidth), static_cast<int>(kViewHeight),
                                  gExample.dui, kListId, static_cast<uint32_t>(-1), 0, 0, OnFrame);
  Ex_ObjSetColor(gExample.frame, 0, 0xFFF7F7F7, 1);
  // The content's height of 10 is replaced by Relayout; its colour has zero alpha.
  gExample.content = Ex_ObjCreateEx(static_cast<uint32_t>(-1), u"Static", nullptr, 0x10000000, 0, 0,
                                    static_cast<int>(kFrameWidth), 10, gExample.frame, 0,
                                    static_cast<uint32_t>(-1), 0, 0, OnContent);
  Ex_ObjSetColor(gExample.content, 0, 0x00000000, 1);
  Ex_ObjCreateEx(0xC8000000, u"Edit", nullptr, static_cast<uint32_t>(-1), 10, 440, 580, 50,
                 gExample.dui, kEditId, 0x24, 0, 0, OnEdit);

  // The twelve sample bubbles alternate sides. The digit is i mod 10, so 11 gives "1".
  for (int i = 1; i <= 12; ++i)
    gExample.bubbles.push_back(i % 2 ? u"A bubble on the left, message " +
                                           std::u16string(1, u'0' + i % 10)
                                     : u"你好！A reply on the right, wrapping when it grows long "
                                       u"enough to need a second line.");
  // Lays out before showing, so the first frame already shows the last bubble.
  Relayout();
  Ex_DUIShowWindow(gExample.dui, 5, 0, 0, 0);
  Ex_WndMsgLoop();
  Ex_UnInit();
  return 0;
}
