// The SDL backend's text: Pango fonts from one shared context, texts in
// rectangles through the chunked, cached layout, and the edit box's line.
#pragma once

#include <pango/pango.h>

#include <cstdint>

#include "directui/backend/backend.h"

namespace exdui {

struct BackendFont {
  PangoFontDescription* description = nullptr;
  bool underline = false;
  bool strikeout = false;
  // Tells fonts apart in the text caches; never given out twice.
  uint64_t serial = 0;
};

// The Pango context every layout of the library is made from: fixed font
// options, so that measuring never depends on the surface drawn to, and the
// input box and a bubble measure the same sentence the same way.
PangoContext* SharedPangoContext();

BackendFont* PangoFontCreate(const char16_t* family, int32_t familyLength, int32_t sizePixels,
                             int32_t style);
void PangoFontDestroy(BackendFont* font);

BackendTextSize PangoMeasureText(BackendFont* font, const char16_t* text, int32_t length,
                                 const BackendTextFormat& format, double maxWidth,
                                 double maxHeight);
void PangoDrawText(BackendCanvas* canvas, BackendFont* font, const char16_t* text, int32_t length,
                   uint32_t argb, const BackendTextFormat& format, double left, double top,
                   double right, double bottom);

BackendLine* PangoLineCreate(BackendFont* font, const char16_t* text, int32_t length,
                             int32_t underlineStart, int32_t underlineEnd, uint32_t underlineArgb);
void PangoLineDestroy(BackendLine* line);
BackendTextSize PangoLineSize(BackendLine* line);
double PangoLineCaretX(BackendLine* line, int32_t unit);
int32_t PangoLineHitTest(BackendLine* line, double x);
int32_t PangoLineRanges(BackendLine* line, int32_t start, int32_t end, double* xs, int32_t max);
void PangoLineDraw(BackendCanvas* canvas, BackendLine* line, double x, double y, uint32_t argb);

}  // namespace exdui
