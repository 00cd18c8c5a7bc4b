// Fonts: _font_createfromfamily and the library's own fonts.
#include "directui/core/font.h"

#include <memory>
#include <string>
#include <vector>

#include "directui/core/handles.h"
#include "directui/core/utf.h"
#include "directui/include/exdui_export.h"

namespace exdui {
namespace {

constexpr std::u16string_view kDefaultFamily = u"sans-serif";
constexpr int32_t kDefaultPixels = 14;
// Longest family name taken from a caller, in UTF-16 units.
constexpr size_t kMaxFamilyUnits = 128;

struct Font {
  BackendFont* font = nullptr;
};

// Fonts given to callers live until the process ends (there is no
// operation that destroys one), as do the library's own; this list frees
// them then.
struct FontList {
  std::vector<std::unique_ptr<Font>> given;
  std::u16string defaultFamily{kDefaultFamily};
  int32_t defaultPixels = kDefaultPixels;
  uint64_t generation = 1;
  // The default family at the sizes asked for, made again when it changes.
  std::vector<std::pair<int32_t, BackendFont*>> ownFonts;
  ~FontList() {
    for (auto& font : given) Backend().FontDestroy(font->font);
    DropOwnFonts();
  }
  void DropOwnFonts() {
    for (auto& [size, font] : ownFonts) Backend().FontDestroy(font);
    ownFonts.clear();
  }
};

FontList& Fonts() {
  static FontList list;
  return list;
}

BackendFont* MakeFont(std::u16string_view family, int32_t pixels, int32_t style) {
  return Backend().FontCreate(family.data(), static_cast<int32_t>(family.size()), pixels, style);
}

// A family name as a family list may take it: no list separators, no control codes.
std::u16string CleanFamily(std::u16string_view family) {
  if (family.size() > kMaxFamilyUnits) family = family.substr(0, kMaxFamilyUnits);
  std::u16string clean;
  for (char16_t c : family) {
    // Line breaks become blanks; other control codes and separators go.
    if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) c = u' ';
    if (c < 0x20 || c == u',' || c == u';' || c == 0x7F) continue;
    clean.push_back(c);
  }
  const size_t first = clean.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return clean.substr(first, clean.find_last_not_of(u' ') - first + 1);
}

}  // namespace

BackendFont* FontFromHandle(HEXHANDLE handle) {
  Font* font = HandleAs<Font>(handle, HandleKind::Font);
  return font != nullptr ? font->font : nullptr;
}

BackendFont* DefaultFamilyAt(int32_t sizePixels) {
  FontList& fonts = Fonts();
  for (auto& [size, font] : fonts.ownFonts)
    if (size == sizePixels) return font;
  BackendFont* font = MakeFont(fonts.defaultFamily, sizePixels, 0);
  fonts.ownFonts.emplace_back(sizePixels, font);
  return font;
}

BackendFont* DefaultFont() { return DefaultFamilyAt(Fonts().defaultPixels); }

int32_t DefaultFontPixels() { return Fonts().defaultPixels; }

uint64_t DefaultFontGeneration() { return Fonts().generation; }

void SetDefaultFont(std::string_view familyUtf8, int32_t sizePixels) {
  FontList& fonts = Fonts();
  fonts.defaultFamily = familyUtf8.empty() ? std::u16string(kDefaultFamily) : Utf8ToUtf16(familyUtf8);
  if (sizePixels > 0 && sizePixels <= kMaxFontPixels) fonts.defaultPixels = sizePixels;
  // Fonts of the old family are not handed out again.
  fonts.DropOwnFonts();
  ++fonts.generation;
}

}  // namespace exdui

using namespace exdui;

EXDUI_EXPORT HEXHANDLE _font_createfromfamily(const char16_t* lpwzFontFace, int32_t dwFontSize,
                                              int32_t dwFontStyle) {
  if (dwFontSize > kMaxFontPixels) return 0;
  FontList& fonts = Fonts();
  std::u16string family = CleanFamily(TextView(lpwzFontFace, -1));
  if (family.empty()) family = fonts.defaultFamily;
  // A size of 0 or less keeps the default font's size.
  const int32_t pixels = dwFontSize > 0 ? dwFontSize : fonts.defaultPixels;
  auto font = std::make_unique<Font>();
  font->font = MakeFont(family, pixels, dwFontStyle);
  if (font->font == nullptr) return 0;
  const HEXHANDLE handle = HandleAdd(HandleKind::Font, font.get());
  if (handle == 0) {
    Backend().FontDestroy(font->font);
    return 0;
  }
  fonts.given.push_back(std::move(font));
  return handle;
}
