// The library's one UTF-8 <-> UTF-16 conversion. Texts reach the library as
// UTF-16; text engines and clipboards of some platforms speak UTF-8.
// Malformed input never stops a conversion: each bad sequence or lone
// surrogate becomes U+FFFD, so text always reaches the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace exdui {

// The most UTF-16 code units of one text that measuring and drawing look at;
// the rest of a longer text is ignored.
constexpr int32_t kMaxTextUnits = 1 << 20;

// The text a drawing call means: up to its first NUL, at most `length` units
// when length >= 0, never more than kMaxTextUnits. A null text is empty.
std::u16string_view TextView(const char16_t* text, int32_t length);

std::u16string Utf8ToUtf16(std::string_view utf8);
// With lineBreaksAsSpaces CR, LF and the Unicode line and paragraph
// separators become spaces.
std::string Utf16ToUtf8(std::u16string_view utf16, bool lineBreaksAsSpaces = false);

// Byte offset in Utf16ToUtf8(text) of the code unit at `unit` (clamped to the text).
size_t Utf8OffsetOfUnit(std::u16string_view text, size_t unit);
// Code unit of `text` whose UTF-8 form begins at or contains `offset`.
size_t UnitOfUtf8Offset(std::u16string_view text, size_t offset);
// Number of code units of the first `codePoints` code points of `text`.
size_t UnitsOfCodePoints(std::u16string_view text, size_t codePoints);

inline bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace exdui
