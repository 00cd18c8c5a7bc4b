/*
 * Parses a theme package into a Theme and keeps the theme in force. ParseTheme first checks the
 * header: the magic, the version, the body length against the bytes given, and the CRC of the
 * body. ParseBody then walks the entries. FindThemeKey decides each key's type, and ColourField,
 * IntegerField or fontFamily receives its value. Results go to a local Theme and are copied out
 * only when the whole body reads as Loaded, so the caller sees either a complete parse or the
 * built-in values.
 */
#include "directui/core/theme.h"

#include <cstring>

#include "directui/core/library.h"
#include "directui/core/theme_format.h"

namespace exdui {
namespace {

// Little-endian reads; callers have already checked that 2 or 4 bytes remain. For example, bytes
// 0x2A 0x00 give 42.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The field of the theme that a colour or integer key sets.
uint32_t* ColourField(Theme& t, ThemeKey key) {
  // ParseBody calls this only for keys whose table type is Colour, and the cases here cover those
  // keys.
  switch (key) {
    case ThemeKey::WindowBackground: return &t.windowBackground;
    case ThemeKey::CaptionBackground: return &t.captionBackground;
    case ThemeKey::CaptionText: return &t.captionText;
    case ThemeKey::ButtonGlyph: return &t.buttonGlyph;
    case ThemeKey::ButtonHover: return &t.buttonHover;
    case ThemeKey::ButtonPressed: return &t.buttonPressed;
    case ThemeKey::ButtonCloseHover: return &t.buttonCloseHover;
    case ThemeKey::ScrollBarTrack: return &t.scrollBarTrack;
    case ThemeKey::ScrollBarThumb: return &t.scrollBarThumb;
    case ThemeKey::ScrollBarThumbHover: return &t.scrollBarThumbHover;
    case ThemeKey::ScrollBarThumbPressed: return &t.scrollBarThumbPressed;
    case ThemeKey::EditText: return &t.editText;
    case ThemeKey::EditCaret: return &t.editCaret;
    case ThemeKey::EditSelection: return &t.editSelection;
    case ThemeKey::EditSelectionText: return &t.editSelectionText;
    case ThemeKey::EditComposition: return &t.editComposition;
    default: return nullptr;
  }
}

int32_t* IntegerField(Theme& t, ThemeKey key) {
  switch (key) {
    case ThemeKey::CaptionHeight: return &t.captionHeight;
    case ThemeKey::CaptionTitleSize: return &t.captionTitleSize;
    case ThemeKey::CaptionTitleLeft: return &t.captionTitleLeft;
    case ThemeKey::ButtonWidth: return &t.buttonWidth;
    case ThemeKey::ScrollBarWidth: return &t.scrollBarWidth;
    case ThemeKey::ScrollBarMinThumb: return &t.scrollBarMinThumb;
    case ThemeKey::EditCaretWidth: return &t.editCaretWidth;
    case ThemeKey::EditCaretBlink: return &t.editCaretBlink;
    case ThemeKey::EditPadding: return &t.editPadding;
    case ThemeKey::FontSize: return &t.fontSize;
    case ThemeKey::ResizeBorder: return &t.resizeBorder;
    default: return nullptr;
  }
}

// A font family is taken only as printable UTF-8 without control bytes.
bool IsAcceptableFamily(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] < 0x20 || p[i] == 0x7F) return false;
  return true;
}

// `at` only grows after a bounds check, so it never passes `length`, and `length - at` cannot
// wrap.
ThemeStatus ParseBody(const uint8_t* body, size_t length, uint16_t count, Theme& out) {
  size_t at = 0;
  for (uint16_t i = 0; i < count; ++i) {
    // For example, with length 10 and at 6 only 4 bytes remain, fewer than a 6-byte entry header,
    // so the result is Truncated.
    if (length - at < kThemeEntryHeaderSize) return ThemeStatus::Truncated;
    const uint16_t key = ReadU16(body + at);
    const uint8_t type = body[at + 2];
    const uint16_t size = ReadU16(body + at + 4);
    at += kThemeEntryHeaderSize;
    if (length - at < size) return ThemeStatus::Truncated;
    const uint8_t* value = body + at;
    at += size;
    const ThemeKeyInfo* info = FindThemeKey(key);
    // The skipped entry's value bytes were already consumed above, so later entries stay aligned.
    if (info == nullptr) continue;  // a key of a later version: skipped
    // A known key stored with a different type byte fails the whole package rather than being
    // skipped.
    if (static_cast<uint8_t>(info->type) != type) return ThemeStatus::Corrupt;
    switch (info->type) {
      case ThemeType::Colour:
        if (size != 4) return ThemeStatus::Corrupt;
        *ColourField(out, info->key) = ReadU32(value);
        break;
      case ThemeType::Integer: {
        if (size != 4) return ThemeStatus::Corrupt;
        const int32_t v = static_cast<int32_t>(ReadU32(value));
        // An out-of-range integer is not an error; the field keeps its built-in value. For
        // example, caption.height 200 exceeds 120, so it stays 42.
        if (v >= info->minValue && v <= info->maxValue) *IntegerField(out, info->key) = v;
        break;
      }
      case ThemeType::Text:
        if (size < 1 || size > 255) return ThemeStatus::Corrupt;
        // A family containing a control byte is dropped silently and the built-in family stays.
        if (IsAcceptableFamily(value, size))
          out.fontFamily.assign(reinterpret_cast<const char*>(value), size);
        break;
    }
  }
  // Bytes left after `count` entries mean the count and the body length disagree.
  return at == length ? ThemeStatus::Loaded : ThemeStatus::Corrupt;
}

Theme& TheTheme() { return Library().theme; }

}  // namespace

// Resetting first means every non-Loaded return leaves the built-in values.
ThemeStatus ParseTheme(const void* data, size_t length, Theme* theme) {
  *theme = Theme{};
  if (data == nullptr || length == 0) return ThemeStatus::Empty;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (length < kThemeHeaderSize) {
    // A prefix that agrees with the magic so far counts as Truncated; anything else counts as
    // Corrupt.
    return std::memcmp(p, kThemeMagic, length < 4 ? length : 4) == 0 ? ThemeStatus::Truncated
                                                                       : ThemeStatus::Corrupt;
  }
  if (std::memcmp(p, kThemeMagic, 4) != 0 || ReadU16(p + 4) != kThemeVersion)
    return ThemeStatus::Corrupt;
  const uint16_t count = ReadU16(p + 6);
  const uint32_t bodyLength = ReadU32(p + 8);
  // A body longer than the bytes given is Truncated, and a shorter one leaves trailing bytes,
  // which is Corrupt. The subtraction cannot wrap because length is at least the header size here.
  if (bodyLength > length - kThemeHeaderSize) return ThemeStatus::Truncated;
  if (bodyLength != length - kThemeHeaderSize) return ThemeStatus::Corrupt;
  const uint8_t* body = p + kThemeHeaderSize;
  if (ThemeCrc32(body, bodyLength) != ReadU32(p + 12)) return ThemeStatus::Corrupt;
  Theme parsed;
  // Parsing into a local keeps *theme at the built-in values if an entry fails partway through.
  const ThemeStatus status = ParseBody(body, bodyLength, count, parsed);
  if (status == ThemeStatus::Loaded) *theme = parsed;
  return status;
}

const Theme& CurrentTheme() { return TheTheme(); }

}  // namespace exdui
