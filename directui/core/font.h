// Fonts: backend fonts behind font handles, and the library's own fonts made
// from the theme's family (the default, the caption's title, the edit box's).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "directui/backend/backend.h"
#include "directui/include/exdui_abi.h"

namespace exdui {

// Font sizes are pixels; sizes outside this range are refused.
constexpr int32_t kMaxFontPixels = 1024;

// Fonts given to callers live until the process ends (no operation destroys
// one), as do the library's own; the library's state keeps them in this
// record, which frees them then.
struct FontState {
  std::vector<BackendFont*> given;
  std::u16string defaultFamily = u"sans-serif";
  int32_t defaultPixels = 14;
  uint64_t generation = 1;
  // The default family at the sizes asked for, made again when it changes.
  std::vector<std::pair<int32_t, BackendFont*>> ownFonts;
  FontState() = default;
  FontState(const FontState&) = delete;
  FontState& operator=(const FontState&) = delete;
  ~FontState();
  void DropOwnFonts();
};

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
