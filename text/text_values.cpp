// The value types and the byte-counting primitives on Text, Bytes and lists.
#include <climits>
#include <cmath>
#include <cstring>

#include "text/text.h"

namespace {

// The length of a part of a value given by an int64 start and count already
// limited to the value: keeps start + n from overflowing 32 bits.
int64_t Limit(int64_t value, int64_t low, int64_t high) {
  // Clamps value into low..high; for example, TextMid passes n = 10 with a limit of 4 and gets 4.
  return value < low ? low : (value > high ? high : value);
}

// memchr finds the first zero byte, and only the bytes before it are kept, so "ab\0c" becomes
// "ab".
std::string_view CutAtZero(std::string_view s) {
  const void* zero = memchr(s.data(), 0, s.size());
  return zero == nullptr ? s : s.substr(0, static_cast<const char*>(zero) - s.data());
}

}  // namespace

// assign stops at the first zero byte, as the overview of Text requires; a null pointer leaves the
// Text empty.
Text::Text(const char* s) {
  if (s != nullptr) bytes_.assign(s);
}

Text::Text(std::string_view s) : bytes_(CutAtZero(s)) {}

// The storage is moved in, then cut at its first zero byte.
Text::Text(std::string&& s) : bytes_(std::move(s)) {
  size_t zero = bytes_.find('\0');
  if (zero != std::string::npos) bytes_.resize(zero);
}

// A null address or a length of zero or below gives the empty Bytes.
Bytes::Bytes(const void* data, int length) {
  if (data != nullptr && length > 0)
    bytes_.assign(static_cast<const char*>(data), static_cast<size_t>(length));
}

// ---- Text basics ----

int TextLength(const Text& text) {
  return text.size();
}

const char* TextData(const Text& text) {
  return text.empty() ? nullptr : text.c_str();
}

Text ConcatTextList(std::initializer_list<std::string_view> parts) {
  size_t total = 0;
  for (std::string_view part : parts) total += part.size();
  std::string joined;
  joined.reserve(total);
  for (std::string_view part : parts) joined.append(part);
  return Text(std::move(joined));
}

int CompareText(const Text& a, const Text& b) {
  // std::string compares through memcmp: unsigned bytes, a proper prefix first.
  int order = a.str().compare(b.str());
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

Text TextLeft(const Text& text, int n) {
  if (n <= 0) return Text();
  // substr takes at most what is there, so an n past the end gives the whole text.
  return Text(std::string_view(text.str()).substr(0, static_cast<size_t>(n)));
}

Text TextRight(const Text& text, int n) {
  if (n <= 0) return Text();
  // The count is capped at the length: for "abc" and n = 5 it is 3, and the whole text is
  // returned.
  size_t count = static_cast<size_t>(Limit(n, 0, text.size()));
  return Text(std::string_view(text.str()).substr(text.str().size() - count));
}

Text TextMid(const Text& text, int start, int n) {
  int64_t length = text.size();
  if (start < 1 || start > length || n <= 0) return Text();
  // The arithmetic is in int64_t. Example: length 5, start 2, n 10 gives 5 - 2 + 1 = 4 bytes,
  // positions 2 to 5.
  int64_t count = Limit(n, 0, length - start + 1);
  return Text(std::string_view(text.str())
                  .substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

Text BlankText(int n) {
  if (n <= 0) return Text();
  return Text(std::string(static_cast<size_t>(n), ' '));
}

// ---- Characters and numbers ----

int CharCode(const Text& text) {
  if (text.empty()) return 0;
  // The first byte is read as signed, so bytes from 0x80 up give negative codes: 0xB0 gives -80.
  return static_cast<int8_t>(static_cast<uint8_t>(text.str()[0]));
}

Text CharFromCode(int code) {
  // Only the low 8 bits count: 0x141 gives "A", and 0 or 256 give the empty Text, since a Text
  // cannot hold a zero byte.
  char byte = static_cast<char>(static_cast<uint32_t>(code) & 0xFF);
  if (byte == 0) return Text();
  return Text(std::string(1, byte));
}

Text ToHexText(int32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Negative values are shown in two's complement, so -1 gives "FFFFFFFF". Digits are collected
  // lowest first and then reversed, and the do-while makes zero give "0".
  auto rest = static_cast<uint32_t>(value);
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kDigits[rest & 0xF];
    rest >>= 4;
  } while (rest != 0);
  std::string hex;
  while (count > 0) hex.push_back(digits[--count]);
  return Text(std::move(hex));
}

int TextToInt(const Text& text) {
  // Full-width forms become ASCII first, stepping by characters so that a
  // trail byte is never mistaken for a lead byte.
  const std::string& in = text.str();
  std::string ascii;
  ascii.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    auto lead = static_cast<uint8_t>(in[i]);
    // An ASCII byte, or a lead byte with nothing after it, is copied alone.
    if (lead < 0x80 || i + 1 >= in.size()) {
      ascii.push_back(in[i++]);
      continue;
    }
    auto trail = static_cast<uint8_t>(in[i + 1]);
    // Full-width forms A3A1..A3FE map to 0x21..0x7E: A3B1 gives 0xB1 - 0xA1 + 0x21 = 0x31, the
    // digit '1'. A1A1 is the full-width space.
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      ascii.push_back(static_cast<char>(trail - 0xA1 + 0x21));
    } else if (lead == 0xA1 && trail == 0xA1) {
      ascii.push_back(' ');
    } else {
      ascii.append(in, i, 2);
    }
    i += 2;
  }
  size_t i = 0;
  while (i < ascii.size() && (ascii[i] == ' ' || (ascii[i] >= '\t' && ascii[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) negative = ascii[i++] == '-';
  int64_t value = 0;
  // The negative limit is 2147483648, so "-2147483648" gives INT_MIN exactly. "99999999999" stops
  // at 2147483647.
  const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
  for (; i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9'; ++i) {
    value = value * 10 + (ascii[i] - '0');
    if (value > limit) value = limit;  // stays small enough never to overflow
  }
  return static_cast<int>(negative ? -value : value);
}

double IntegerDivide(double a, double b) {
  // The quotient is truncated toward zero: -7 / 2 gives -3.
  return std::trunc(a / b);
}

// ---- Bytes ----

int BytesLength(const Bytes& bytes) {
  return bytes.size();
}

const uint8_t* BytesData(const Bytes& bytes) {
  return bytes.empty() ? nullptr : reinterpret_cast<const uint8_t*>(bytes.str().data());
}

uint8_t* BytesData(Bytes& bytes) {
  return bytes.empty() ? nullptr : reinterpret_cast<uint8_t*>(bytes.str().data());
}

Bytes BlankBytes(int n) {
  if (n <= 0) return Bytes();
  // The bytes are all zero, which a Bytes may hold but a Text may not.
  return Bytes(std::string(static_cast<size_t>(n), '\0'));
}

Bytes BytesLeft(const Bytes& bytes, int n) {
  size_t count = static_cast<size_t>(Limit(n, 0, bytes.size()));
  return Bytes(bytes.str().substr(0, count));
}

Bytes BytesMid(const Bytes& bytes, int start, int n) {
  int64_t length = bytes.size();
  // A start below 1 counts as 1, and a start past the end gives an empty result. TextMid instead
  // returns empty for any start below 1.
  int64_t skip = Limit(static_cast<int64_t>(start) - 1, 0, length);
  int64_t count = Limit(n, 0, length - skip);
  return Bytes(bytes.str().substr(static_cast<size_t>(skip), static_cast<size_t>(count)));
}

Bytes ConcatBytesList(std::initializer_list<std::string_view> parts) {
  size_t total = 0;
  for (std::string_view part : parts) total += part.size();
  std::string joined;
  joined.reserve(total);
  for (std::string_view part : parts) joined.append(part);
  return Bytes(std::move(joined));
}

int CompareBytes(const Bytes& a, const Bytes& b) {
  // The shorter value comes first whatever its bytes are, so "b" orders before "aa". CompareText
  // would order them the other way.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int order = a.str().compare(b.str());
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

Text BytesToText(const Bytes& bytes) {
  return Text(std::string_view(bytes.str()));
}

Text BytesToText(Bytes&& bytes) {
  // The moved string goes through Text's moving constructor, which cuts it at the first zero byte.
  return Text(std::move(bytes.str()));
}

Bytes TextToBytes(const Text& text) {
  return Bytes(text.str());
}

uint8_t ByteAt(const Bytes& bytes, int index) {
  // Outside 1..length the result is 0, the same as a zero byte inside the value.
  if (index < 1 || index > bytes.size()) return 0;
  return static_cast<uint8_t>(bytes.str()[static_cast<size_t>(index - 1)]);
}

// ---- Lists ----

int ArraySize(const TextArray& array) {
  return static_cast<int>(array.items().size());
}

const Text& ArrayElement(const TextArray& array, int index) {
  static const Text kEmpty;
  // Out of range, a reference to one shared static empty Text is returned. A reference into the
  // list becomes invalid once ArrayAppend makes the vector reallocate.
  if (index < 1 || static_cast<size_t>(index) > array.items().size()) return kEmpty;
  return array.items()[static_cast<size_t>(index - 1)];
}

void ArrayAppend(TextArray& array, const Text& text) {
  array.items().push_back(text);
}

// ---- Shared helper ----

uint32_t ColorToArgb(uint32_t color, int32_t alpha, int32_t useAlpha) {
  // The alpha is used only when useAlpha is nonzero, and only its low 8 bits; otherwise the colour
  // is opaque (0xFF).
  uint32_t a = useAlpha != 0 ? static_cast<uint32_t>(alpha) & 0xFF : 0xFF;
  uint32_t red = color & 0xFF;
  uint32_t green = color >> 8 & 0xFF;
  uint32_t blue = color >> 16 & 0xFF;
  // Red and blue swap places: 0x00112233 with no alpha gives 0xFF332211.
  return a << 24 | red << 16 | green << 8 | blue;
}
