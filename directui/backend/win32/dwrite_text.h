// Text with DirectWrite: fonts whose family falls back to an installed CJK
// family, and measuring and drawing with the same bounded, chunked layout
// and the same caches as the other backend.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "directui/backend/backend.h"  // the EXDT_* format and kFont* style bits
#include "directui/backend/win32/d2d_canvas.h"

namespace exdui::win32 {

struct DWriteFont {
  ComRef<IDWriteTextFormat> format;  // null while the backend is down
  std::u16string requested;  // the families asked for, to make the format again
  std::u16string family;     // the installed family actually used
  float sizePixels = 0;
  int32_t style = 0;  // kFont* bits
  bool underline = false;
  bool strikeout = false;
  uint64_t serial = 0;  // tells fonts apart in the caches; never given out twice
};

// The installed family to use for a request of one or more families
// separated by commas: the first of them that is installed, else the first
// installed of a list of CJK families, so that Chinese always shows.
std::u16string InstalledFamilyFor(std::u16string_view requested);
// False when DirectWrite refuses (size already checked by the caller).
bool CreateDWriteFont(std::u16string_view family, float sizePixels, int32_t style, DWriteFont* font);
// Makes the format of a font whose format was let go (the backend quit and
// started again) from what it was asked for; true when the font has one.
bool ReviveDWriteFont(DWriteFont* font);

struct TextExtent {
  double width = 0;
  double height = 0;
};

// The widest line and the height of the lines, laid out within maxWidth (no
// limit when <= 0), counted only down to maxHeight (none when <= 0), in whole
// pixels rounded up. An empty text measures 0 x 0.
TextExtent MeasureDWriteText(const DWriteFont& font, std::u16string_view text, uint32_t format,
                             double maxWidth, double maxHeight);
// Draws the text in the colour inside the box, wrapped at its width and
// clipped to it; only the lines within the canvas's clip are laid out.
void DrawDWriteText(D2DCanvas* canvas, const DWriteFont& font, std::u16string_view text,
                    uint32_t argb, uint32_t format, const Box& box);

// Draws the text as one line inside the box; when too long for it, the line
// is cut and ends in an ellipsis (a title, a single-line label).
void DrawEllipsizedDWriteText(D2DCanvas* canvas, const DWriteFont& font,
                              std::u16string_view text, uint32_t argb, uint32_t format,
                              const Box& box);

// Empties the text caches (tests and benchmarks of the uncached cost).
void ClearDWriteTextCaches();
// Lets go of the caches and the layouts in them (the backend's Quit).
void ReleaseDWriteTextCaches();

}  // namespace exdui::win32
