// Conversion between code page 936, UTF-8 and UTF-16 through the platform's
// code page functions: each conversion counts first, then converts into a
// buffer of exactly that size.
#include "platform/codepage.h"
#include "text/text.h"

namespace {

Bytes ZeroUnit() {
  return Bytes(std::string(2, '\0'));
}

// The whole units of a UTF-16 value; an odd last byte is ignored.
int UnitCount(const Bytes& wide) {
  return wide.size() / 2;
}

const WCHAR* Units(const Bytes& wide) {
  return reinterpret_cast<const WCHAR*>(wide.str().data());
}

// Converts `count` units to a narrow text, cut at its first zero byte.
Text ConvertUnits(const WCHAR* units, int count, int codePage) {
  int size = WideCharToMultiByte(static_cast<UINT>(codePage), 0, units, count, nullptr, 0, nullptr,
                                 nullptr);
  if (size <= 0) return Text();
  std::string narrow(static_cast<size_t>(size), '\0');
  int done = WideCharToMultiByte(static_cast<UINT>(codePage), 0, units, count, narrow.data(), size,
                                 nullptr, nullptr);
  if (done <= 0) return Text();
  narrow.resize(static_cast<size_t>(done));
  return Text(std::move(narrow));
}

}  // namespace

Bytes AnsiToWide(const Text& text, int codePage) {
  if (text.empty()) return ZeroUnit();
  auto page = static_cast<UINT>(codePage);
  int n = MultiByteToWideChar(page, 0, text.c_str(), text.size(), nullptr, 0);
  if (n <= 0) return ZeroUnit();
  std::string wide((static_cast<size_t>(n) + 1) * 2, '\0');  // the last unit stays zero
  int done = MultiByteToWideChar(page, 0, text.c_str(), text.size(),
                                 reinterpret_cast<WCHAR*>(wide.data()), n);
  if (done != n) return ZeroUnit();
  return Bytes(std::move(wide));
}

Text WideToAnsi(const Bytes& wide, int codePage) {
  int count = UnitCount(wide);
  if (count == 0) return Text();
  return ConvertUnits(Units(wide), count, codePage);
}

Bytes CodePageToWide(const Text& text, int codePage) {
  // The terminator is converted too, so the result ends in one zero unit.
  auto page = static_cast<UINT>(codePage);
  int n = MultiByteToWideChar(page, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return ZeroUnit();
  std::string wide(static_cast<size_t>(n) * 2, '\0');
  int done =
      MultiByteToWideChar(page, 0, text.c_str(), -1, reinterpret_cast<WCHAR*>(wide.data()), n);
  if (done != n) return ZeroUnit();
  return Bytes(std::move(wide));
}

Text WideToCodePage(const Bytes& wide, int codePage) {
  // The units up to and including the first zero unit. A value without one
  // is taken whole instead of being read past its end.
  int count = UnitCount(wide);
  if (count == 0) return Text();
  const WCHAR* units = Units(wide);
  int used = 0;
  while (used < count && units[used] != 0) ++used;
  if (used < count) ++used;  // the zero unit itself
  return ConvertUnits(units, used, codePage);
}

namespace {

// Texts are recoded a chunk at a time through a small UTF-16 buffer: each
// byte is read once while it is in the cache, and no UTF-16 copy of the
// whole text is made (a reply at the body cap would need 128 MiB of it).
constexpr size_t kChunkBytes = 16 * 1024;
// The most bytes one UTF-16 unit becomes: three in UTF-8 (a pair of
// surrogates makes four from two units), two in code page 936.
constexpr size_t kMostBytesPerUnit = 3;

bool IsUtf8Continuation(uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// A byte that is a character of its own in code page 936 wherever it
// stands: never a lead byte (0x81..0xFE) and never a trail byte (0x40..0xFE
// without 0x7F).
bool StandsAloneInGbk(uint8_t b) {
  return b < 0x40 || b == 0x7F || b == 0xFF;
}

// True when the bytes from `begin` to `cut` end with a whole, well-formed
// UTF-8 character. Every converter agrees on where such a character ends;
// how a cut one is replaced at the end of a piece differs between them
// (wine's drops it there, where followed by more bytes it becomes U+FFFD).
bool EndsWithWholeUtf8Character(const uint8_t* s, size_t begin, size_t cut) {
  // No lead byte among the last three may announce more bytes than are left
  // before the cut: near the end of its input, wine's converter takes that
  // many bytes as one cut character, whatever they are.
  for (size_t k = 1; k <= 3 && k <= cut - begin; ++k) {
    const uint8_t b = s[cut - k];
    const size_t announced = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (announced > k) return false;
  }
  if (s[cut - 1] < 0x80) return true;
  for (size_t length = 2; length <= 4 && cut - begin >= length; ++length) {
    const uint8_t* c = s + cut - length;
    if (IsUtf8Continuation(c[0])) continue;
    for (size_t i = 1; i < length; ++i) {
      if (!IsUtf8Continuation(c[i])) return false;
    }
    // The lead must announce exactly this length, and its second byte lie in
    // the range that makes the character neither overlong, a surrogate nor
    // beyond U+10FFFF.
    if (length == 2) return c[0] >= 0xC2 && c[0] <= 0xDF;
    if (length == 3) {
      if (c[0] == 0xE0) return c[1] >= 0xA0;
      if (c[0] == 0xED) return c[1] <= 0x9F;
      return c[0] >= 0xE1 && c[0] <= 0xEF;
    }
    if (c[0] == 0xF0) return c[1] >= 0x90;
    if (c[0] == 0xF4) return c[1] <= 0x8F;
    return c[0] >= 0xF1 && c[0] <= 0xF3;
  }
  return false;
}

// Where a chunk that may run to `end` must end so that no character, and no
// run of bytes that is replaced as one, is cut in two. `begin` is such a
// place already.
size_t ChunkEnd(const uint8_t* s, size_t begin, size_t end, size_t n, int from) {
  if (end >= n) return n;
  if (from == 65001) {
    // Best after a whole character, before a byte that starts something.
    constexpr size_t kLookBack = 64;
    for (size_t cut = end; cut > begin && end - cut < kLookBack; --cut) {
      if (!IsUtf8Continuation(s[cut]) && EndsWithWholeUtf8Character(s, begin, cut)) return cut;
    }
    // Otherwise before a byte that starts something: whatever came before
    // it ends there, complete or not. Four continuation bytes in a row
    // cannot all belong to the character before them.
    for (size_t cut = end; cut + 4 > end && cut > begin; --cut) {
      if (!IsUtf8Continuation(s[cut])) return cut;
    }
    return end;
  }
  for (size_t cut = end; cut > begin; --cut) {
    if (StandsAloneInGbk(s[cut - 1])) return cut;
  }
  // No such byte at all: step through the characters from the start.
  size_t i = begin;
  while (i < end) {
    uint8_t b = s[i];
    bool pair = b >= 0x81 && b <= 0xFE && i + 1 < n && !StandsAloneInGbk(s[i + 1]);
    if (i + (pair ? 2 : 1) > end) break;
    i += pair ? 2 : 1;
  }
  return i > begin ? i : begin + 2;  // a first pair longer than a chunk cannot be
}

Text Recode(const Text& text, int from, int to) {
  // A piece of at most kChunkBytes bytes, and the zero after the last one.
  thread_local std::basic_string<WCHAR> units(kChunkBytes + 1, 0);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.str().data());
  size_t n = text.str().size();
  std::string out;
  // Room for the usual result, so that it is seldom moved while it grows:
  // Chinese grows by half from 936 to UTF-8 and shrinks the other way.
  out.reserve((to == 65001 ? n + n / 2 : n) + kChunkBytes * kMostBytesPerUnit);
  for (size_t begin = 0; begin < n;) {
    size_t end = ChunkEnd(bytes, begin, begin + kChunkBytes, n, from);
    // The last piece is converted through the text's terminating zero, as
    // the whole text would be: wine's functions treat a cut character at
    // the very end differently with and without a zero after it (and may
    // even take the zero into it). A zero unit at the end is left out.
    const bool last = end == n;
    int count = MultiByteToWideChar(
        static_cast<UINT>(from), 0, reinterpret_cast<const char*>(bytes + begin),
        static_cast<int>(end - begin) + (last ? 1 : 0), reinterpret_cast<WCHAR*>(units.data()),
        static_cast<int>(units.size()));
    if (count <= 0) return Text();
    if (last && units[static_cast<size_t>(count) - 1] == 0) --count;
    if (count == 0) break;
    size_t used = out.size();
    out.resize(used + static_cast<size_t>(count) * kMostBytesPerUnit);
    int done = WideCharToMultiByte(
        static_cast<UINT>(to), 0, reinterpret_cast<const WCHAR*>(units.data()), count,
        out.data() + used, static_cast<int>(out.size() - used), nullptr, nullptr);
    if (done <= 0) return Text();
    out.resize(used + static_cast<size_t>(done));
    begin = end;
  }
  return Text(std::move(out));
}

}  // namespace

Text GbkToUtf8(const Text& text) {
  if (text.empty()) return Text();
  return Recode(text, 936, 65001);
}

Text Utf8ToGbk(const Text& text) {
  if (text.empty()) return Text();
  return Recode(text, 65001, 936);
}
