// The one seam between the library's shared core and a platform backend.
//
// A backend fills one BackendOps record: windows and their input, a canvas
// that draws into a software surface, fonts and text layout, pictures, the
// clipboard and the IME. The core (objects, dispatch, painting, scroll bars,
// caption, theme) and the classes (Static, Edit) reach the platform only
// through this record, so no windowing, drawing or text library type appears
// here: every platform object is an opaque pointer the backend defines.
//
// Conventions of every operation:
// - Colours are 0xAARRGGBB, not premultiplied. Coordinates are doubles in the
//   canvas's current space (after its translations); pixel rectangles are ints.
// - Texts are UTF-16 views (pointer and length in units); a backend converts
//   them to what its text library takes with the core's one UTF conversion.
// - A call given a null handle does nothing and returns 0, false or null.
// - Nothing here blocks except WaitEvent.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
// windows.h, which the library's interface header includes there, makes
// DrawText a macro; the record's member of that name must stay itself, so
// windows.h comes first and the macro goes.
#include <windows.h>
#undef DrawText
#endif

namespace exdui {

// Opaque platform objects: each backend defines these structures privately.
struct BackendWindow;   // a top-level window without the system frame
struct BackendSurface;  // a premultiplied 32-bit ARGB pixel buffer, CPU-readable
struct BackendCanvas;   // a drawing context on a surface, with a clip and a translation
struct BackendFont;     // a font: family list, pixel size, style
struct BackendLine;     // one laid-out line of text, for the edit box
struct BackendPicture;  // a decoded picture, reference-counted

struct BackendRect {
  int32_t x, y, width, height;
};

// An affine map: x' = xx * x + xy * y + x0, y' = yx * x + yy * y + y0.
struct BackendMatrix {
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
};

// What a shape is filled or outlined with: a colour, or a picture painted
// with its top-left corner at the brush origin, moved by `transform`, its
// edge pixels continuing outside it.
struct BackendPaint {
  uint32_t color = 0;
  BackendPicture* picture = nullptr;  // when set, color is ignored
  BackendMatrix transform;            // brush space to canvas space
};

// --- input, converted once by the backend into these records

enum class BackendEventKind : uint8_t {
  None,
  Quit,            // the whole application is asked to end
  CloseRequested,  // the window manager asks to close `window`
  Resized,         // client size is now width x height
  Maximized,
  Restored,        // no longer maximised
  Exposed,         // the screen lost the window's pixels: present everything
  FocusGained,     // keyboard focus
  FocusLost,
  MouseLeave,
  MouseMove,       // x, y, buttons
  MouseDown,       // x, y, button, clicks, buttons (this one included)
  MouseUp,         // x, y, button, buttons (this one no longer held)
  Wheel,           // x, y, notches: positive away from the user (up)
  CaptionPressed,  // a press the window manager took to move the window
  KeyDown,         // key, scancode, modifiers, repeat
  KeyUp,
  Text,            // committed text (UTF-16 in text / textLength)
  Composition,     // IME composition: text, cursor, selectionLength; empty ends it
};

// Key codes and modifier bits are the values the key messages carry in
// wParam and lParam (the library's key numbering); a backend maps its own.
enum BackendModifier : uint32_t {
  kModShift = 0x0003,
  kModCtrl = 0x00C0,
  kModAlt = 0x0300,
  kModGui = 0x0C00,
};
enum BackendMouseButton : uint8_t { kButtonLeft = 1, kButtonMiddle = 2, kButtonRight = 3 };
// Held buttons, as a mask.
enum BackendButtonMask : uint32_t {
  kHeldLeft = 0x1,
  kHeldMiddle = 0x2,
  kHeldRight = 0x4,
};

struct BackendEvent {
  BackendEventKind kind = BackendEventKind::None;
  // Null for keyboard and text events that name no window (synthetic ones):
  // the first open window takes them.
  BackendWindow* window = nullptr;
  int32_t x = 0, y = 0;  // pointer position or new size, client coordinates
  int32_t width = 0, height = 0;
  uint8_t button = 0;
  uint8_t clicks = 0;  // 2 for the second click of a double click
  uint32_t buttons = 0;
  bool repeat = false;
  int32_t notches = 0;
  int32_t key = 0;
  int32_t scancode = 0;
  uint32_t modifiers = 0;
  // Text and Composition: valid until the next WaitEvent.
  const char16_t* text = nullptr;
  int32_t textLength = 0;
  int32_t cursor = 0;
  int32_t selectionLength = 0;
};

// What the pointer is over, as the core tells a backend that moves and sizes
// windows itself (caption drag, edge resizing).
enum class BackendHitArea : uint8_t {
  Client,
  Caption,  // dragging moves the window
  ResizeTopLeft,
  ResizeTop,
  ResizeTopRight,
  ResizeRight,
  ResizeBottomRight,
  ResizeBottom,
  ResizeBottomLeft,
  ResizeLeft,
};
using BackendHitTest = BackendHitArea (*)(void* owner, int32_t x, int32_t y);

enum class BackendShow : uint8_t { Hide, Show, Maximize, Minimize, Restore };
enum class BackendCursor : uint8_t { Arrow, IBeam };

// --- text

// Format bits of _canvas_drawtext and _canvas_calctextsize.
enum : uint32_t {
  EXDT_CENTER = 0x1,      // each line centred horizontally
  EXDT_RIGHT = 0x2,       // each line against the right edge
  EXDT_VCENTER = 0x4,     // the text centred vertically, when it fits
  EXDT_SINGLELINE = 0x20  // one line: no wrapping, line breaks shown as spaces
};

// Layout of a text in a rectangle.
struct BackendTextFormat {
  uint32_t format = 0;  // EXDT_* bits
  bool ellipsize = false;  // a single line too long ends in an ellipsis
};

struct BackendTextSize {
  double width = 0;
  double height = 0;
};

// Font style bits, as _font_createfromfamily takes them.
enum BackendFontStyle : int32_t {
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
  kFontStrikeout = 8,
};

struct BackendOps {
  const char* name;

  // Starts the platform's windowing; false with a reason in LastError.
  bool (*Init)();
  void (*Quit)();
  // The reason the last failed Init or WindowCreate gave (UTF-8, static).
  const char* (*LastError)();
  // A monotonic millisecond clock for timers.
  uint64_t (*Ticks)();

  // Windows. `owner` is passed back to hitTest.
  BackendWindow* (*WindowCreate)(const char16_t* title, int32_t titleLength, int32_t x, int32_t y,
                                 int32_t width, int32_t height, BackendHitTest hitTest,
                                 void* owner);
  void (*WindowDestroy)(BackendWindow* window);
  void (*WindowShow)(BackendWindow* window, BackendShow how);
  void (*WindowSetResizable)(BackendWindow* window, bool resizable, int32_t minWidth,
                             int32_t minHeight);
  // Copies rectangles of the back buffer to the screen.
  void (*WindowPresent)(BackendWindow* window, BackendSurface* backBuffer,
                        const BackendRect* rects, int32_t count);

  // Input. Waits up to timeoutMs (-1: until an event, 0: only what is
  // pending); false when nothing came.
  bool (*WaitEvent)(BackendEvent* event, int32_t timeoutMs);
  void (*CaptureMouse)(bool capture);
  void (*SetCursor)(BackendCursor cursor);
  uint32_t (*KeyModifiers)();
  // Text input stays on while a window is shown; the rectangle is where the
  // caret is, so the IME shows its candidates beside it (client coordinates).
  void (*StartTextInput)(BackendWindow* window);
  void (*SetTextInputRect)(BackendWindow* window, const BackendRect& caret);

  // Clipboard, as UTF-16. ClipboardGet returns the text's length and writes at
  // most `capacity` units; call with capacity 0 to learn the length.
  bool (*ClipboardSet)(const char16_t* text, int32_t length);
  int32_t (*ClipboardGet)(char16_t* buffer, int32_t capacity);

  // Surfaces: the back buffer of a window, an offscreen target in tests.
  BackendSurface* (*SurfaceCreate)(int32_t width, int32_t height);
  void (*SurfaceDestroy)(BackendSurface* surface);
  // The pixels as 32-bit premultiplied ARGB words, `stride` bytes a row.
  const uint32_t* (*SurfacePixels)(BackendSurface* surface, int32_t* width, int32_t* height,
                                   int32_t* stride);

  // Canvases. Save/Restore nest; Translate and ClipRect act on the current
  // state; ClipExtents gives the clip's bounding box in the current space.
  BackendCanvas* (*CanvasCreate)(BackendSurface* surface);
  void (*CanvasDestroy)(BackendCanvas* canvas);
  void (*CanvasSave)(BackendCanvas* canvas);
  void (*CanvasRestore)(BackendCanvas* canvas);
  void (*CanvasTranslate)(BackendCanvas* canvas, double dx, double dy);
  void (*CanvasClipRect)(BackendCanvas* canvas, double left, double top, double right,
                         double bottom);
  // Clips to the union of pixel rectangles given in surface coordinates,
  // whatever the current translation.
  void (*CanvasClipRects)(BackendCanvas* canvas, const BackendRect* rects, int32_t count);
  void (*CanvasClipExtents)(BackendCanvas* canvas, double* left, double* top, double* right,
                            double* bottom);
  // Replaces every pixel inside the clip with the colour (no blending).
  void (*CanvasClear)(BackendCanvas* canvas, uint32_t argb);

  // Shapes, anti-aliased, blended over what is there.
  void (*FillRect)(BackendCanvas* canvas, double left, double top, double right, double bottom,
                   const BackendPaint& paint);
  // Elliptic corners of radii rx, ry, each at most half the side.
  void (*FillRoundedRect)(BackendCanvas* canvas, double left, double top, double right,
                          double bottom, double rx, double ry, const BackendPaint& paint);
  // A line of `width` centred on the rectangle's edges, mitred corners.
  void (*StrokeRect)(BackendCanvas* canvas, double left, double top, double right, double bottom,
                     double width, const BackendPaint& paint);
  void (*FillEllipse)(BackendCanvas* canvas, double left, double top, double right, double bottom,
                      const BackendPaint& paint);
  void (*DrawLine)(BackendCanvas* canvas, double x0, double y0, double x1, double y1,
                   double width, const BackendPaint& paint);

  // Fonts. `family` is a comma-separated list of families; the backend adds
  // installed CJK faces after it, so Chinese always shows. sizePixels is
  // 1..1024. Fonts are compared by pointer in the backend's text caches.
  BackendFont* (*FontCreate)(const char16_t* family, int32_t familyLength, int32_t sizePixels,
                             int32_t style);
  void (*FontDestroy)(BackendFont* font);

  // Texts in rectangles, with bounded work for any text and cached layouts.
  BackendTextSize (*MeasureText)(BackendFont* font, const char16_t* text, int32_t length,
                                 const BackendTextFormat& format, double maxWidth,
                                 double maxHeight);
  void (*DrawText)(BackendCanvas* canvas, BackendFont* font, const char16_t* text, int32_t length,
                   uint32_t argb, const BackendTextFormat& format, double left, double top,
                   double right, double bottom);

  // One line of text that never wraps (the edit box), with an optional
  // underline of units [underlineStart, underlineEnd).
  BackendLine* (*LineCreate)(BackendFont* font, const char16_t* text, int32_t length,
                             int32_t underlineStart, int32_t underlineEnd, uint32_t underlineArgb);
  void (*LineDestroy)(BackendLine* line);
  BackendTextSize (*LineSize)(BackendLine* line);
  // The x of the caret before unit `unit`.
  double (*LineCaretX)(BackendLine* line, int32_t unit);
  // The unit boundary nearest to x (never inside a surrogate pair).
  int32_t (*LineHitTest)(BackendLine* line, double x);
  // Pixel ranges covered by units [start, end): pairs of x, at most `max` pairs.
  int32_t (*LineRanges)(BackendLine* line, int32_t start, int32_t end, double* xs, int32_t max);
  void (*LineDraw)(BackendCanvas* canvas, BackendLine* line, double x, double y, uint32_t argb);
  // The baseline's distance below the line's top, so that lines laid out
  // apart (the pieces of a long line) can be drawn on one baseline. May be
  // left null: the pieces are then drawn with their tops aligned.
  double (*LineBaseline)(BackendLine* line);

  // Pictures. The core checks the header caps before calling Decode; Decode
  // still refuses what its decoder finds wrong. Pictures are reference-counted
  // because a brush may outlive its image.
  BackendPicture* (*PictureDecode)(const uint8_t* data, size_t length);
  BackendPicture* (*PictureScale)(BackendPicture* picture, int32_t width, int32_t height);
  void (*PictureSize)(BackendPicture* picture, int32_t* width, int32_t* height);
  BackendPicture* (*PictureRetain)(BackendPicture* picture);
  void (*PictureRelease)(BackendPicture* picture);
};

// The backend this build of the library uses.
const BackendOps& Backend();

}  // namespace exdui
