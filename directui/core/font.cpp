// Fonts: _font_createfromfamily and the library's own fonts.
#include "directui/core/font.h"

#include <memory>
#include <string>
#include <vector>

#include "directui/core/handles.h"
#include "directui/core/library.h"
#include "directui/core/utf.h"
#include "directui/include/exdui_export.h"

namespace exdui {
namespace {

constexpr std::u16string_view kDefaultFamily = u"sans-serif";
// Longest family name taken from a caller, in UTF-16 units.
constexpr size_t kMaxFamilyUnits = 128;

FontState& Fonts() { return Library().fonts; }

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

FontState::~FontState() {
  for (BackendFont* font : given) Backend().FontDestroy(font);
  DropOwnFonts();
}

void FontState::DropOwnFonts() {
  for (auto& [size, font] : ownFonts) Backend().FontDestroy(font);
  ownFonts.clear();
}

BackendFont* FontFromHandle(HEXHANDLE handle) {
  return HandleAs<BackendFont>(handle, HandleKind::Font);
}

BackendFont* DefaultFamilyAt(int32_t sizePixels) {
  FontState& fonts = Fonts();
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
  FontState& fonts = Fonts();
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
  FontState& fonts = Fonts();
  std::u16string family = CleanFamily(TextView(lpwzFontFace, -1));
  if (family.empty()) family = fonts.defaultFamily;
  // A size of 0 or less keeps the default font's size.
  const int32_t pixels = dwFontSize > 0 ? dwFontSize : fonts.defaultPixels;
  BackendFont* made = MakeFont(family, pixels, dwFontStyle);
  if (made == nullptr) return 0;
  // The handle stands for the backend font itself.
  const HEXHANDLE handle = HandleAdd(HandleKind::Font, made);
  if (handle == 0) {
    Backend().FontDestroy(made);
    return 0;
  }
  fonts.given.push_back(made);
  return handle;
}
