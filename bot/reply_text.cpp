#include "bot/reply_text.h"

#include "platform/codepage.h"

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";      // …
constexpr std::string_view kOpenQuote = "\xE2\x80\x9C";     // “
constexpr std::string_view kCloseQuote = "\xE2\x80\x9D";    // ”

// Length of the UTF-8 sequence at `i` and its code point; 0 when the bytes
// there are no valid sequence (overlong, surrogate, beyond U+10FFFF, cut).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& codePoint) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80                   ? 1
             : (c >= 0xC2 && c <= 0xDF) ? 2
             : (c >= 0xE0 && c <= 0xEF) ? 3
             : (c >= 0xF0 && c <= 0xF4) ? 4
                                        : 0;
  if (n == 0 || i + n > s.size()) return 0;
  codePoint = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (d & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < smallest[n] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return 0;
  return n;
}

// True when code page 936 has the character, judged by the same table the
// client converts with. Nothing beyond the first 65,536 characters is there.
bool ShownInCodePage936(char32_t codePoint) {
  if (codePoint >= 0x10000) return false;
  WCHAR unit = static_cast<WCHAR>(codePoint);
  char bytes[2];
  BOOL usedDefault = 0;
  int n = WideCharToMultiByte(CP_GBK, 0, &unit, 1, bytes, sizeof bytes, nullptr, &usedDefault);
  return n > 0 && !usedDefault;
}

}  // namespace

std::string ClientSafeAnswer(std::string_view utf8) {
  std::string out;
  size_t kept = 0;  // bytes of the answer itself, before escaping
  bool quoteOpen = false;
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    size_t n = DecodeUtf8(utf8, i, c);
    if (n == 0) {
      ++i;
      continue;
    }
    std::string_view piece = utf8.substr(i, n);
    i += n;
    if (c == '\r' && i < utf8.size() && utf8[i] == '\n') continue;  // CR LF is one break
    std::string_view written = piece;
    if (c == '\n' || c == '\r') {
      written = "%0A";
    } else if (c == '%') {
      written = "%25";
    } else if (c == '\\') {
      written = "%5C";
    } else if (c == '"') {
      written = quoteOpen ? kCloseQuote : kOpenQuote;
      quoteOpen = !quoteOpen;
    } else if (c < 0x20 || c == 0x7F) {
      written = " ";
    } else if (c >= 0x80 && !ShownInCodePage936(c)) {
      continue;
    }
    size_t size = written == piece ? n : (c == '"' ? written.size() : 1);
    if (kept + size > kMaxAnswerBytes) {
      out += kEllipsis;
      return out;
    }
    kept += size;
    out += written;
  }
  return out;
}
