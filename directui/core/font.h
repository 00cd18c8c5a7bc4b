// Fonts: backend fonts behind font handles, and the library's own fonts made
// from the theme's family (the default, the caption's title, the edit box's).
#pragma once

#include <cstdint>
#include <string_view>

#include "directui/backend/backend.h"
#include "directui/include/exdui_abi.h"

namespace exdui {

// Font sizes are pixels; sizes outside this range are refused.
constexpr int32_t kMaxFontPixels = 1024;

// The font behind a live font handle, else null.
BackendFont* FontFromHandle(HEXHANDLE font);
// The library's default font (the theme's family and size); always valid.
BackendFont* DefaultFont();
// The default family at another size (the caption's title, the edit box).
BackendFont* DefaultFamilyAt(int32_t sizePixels);
// The default font's size in pixels.
int32_t DefaultFontPixels();
// Counts changes of the default font, so that users of the fonts above can
// tell that what they laid out is stale.
uint64_t DefaultFontGeneration();
void SetDefaultFont(std::string_view familyUtf8, int32_t sizePixels);

}  // namespace exdui
