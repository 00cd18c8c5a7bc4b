/*
 * Encodes a PixelView as an 8-bit RGBA PNG without compression. EncodePng unpremultiplies each
 * pixel through PixelView::At into unfiltered rows, and Stored wraps those rows in a zlib stream
 * of stored blocks. PutChunk frames the IHDR, IDAT and IEND chunks with big-endian lengths and a
 * CRC-32. Premultiply goes the other way, so pictures made from plain colours fit a view, and
 * WriteFile saves the bytes.
 */
#include "tests/support/png.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace test_shell {
namespace {

uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc = 0) {
  // The table is built once, on the first call, and shared by later calls.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
  PutBig32(out, static_cast<uint32_t>(body.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  // The CRC covers the type and body but not the length, which is why start is taken after the
  // length is written.
  PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> z{0x78, 0x01};
  size_t at = 0;
  // The do-while writes one empty final block when raw is empty.
  do {
    // A stored block holds at most 65535 bytes: 150000 raw bytes become blocks of 65535, 65535 and
    // 18930, and only the last is flagged final.
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n & 0xFF));
    z.push_back(uint8_t(n >> 8));
    // The one's complement of the length follows it, both little-endian.
    z.push_back(uint8_t(~n & 0xFF));
    z.push_back(uint8_t((~n >> 8) & 0xFF));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  // The Adler-32 of the raw bytes ends the zlib stream, written big-endian.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(z, (b << 16) | a);
  return z;
}

}  // namespace

std::vector<uint8_t> EncodePng(const PixelView& view) {
  if (view.empty()) return {};
  std::vector<uint8_t> raw;
  // Each row is one filter byte plus four bytes a pixel.
  raw.reserve(size_t(view.height) * (size_t(view.width) * 4 + 1));
  for (int32_t y = 0; y < view.height; ++y) {
    raw.push_back(0);  // no filter
    for (int32_t x = 0; x < view.width; ++x) {
      const Rgba p = view.At(x, y);
      raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
    }
  }
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(view.width));
  PutBig32(header, static_cast<uint32_t>(view.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", Stored(raw));
  PutChunk(png, "IEND", {});
  return png;
}

uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  // Rounds to the nearest value: c = 255 and a = 128 give (32640 + 127) / 255 = 128.
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul((argb >> 16) & 0xFF) << 16) | (mul((argb >> 8) & 0xFF) << 8) |
         mul(argb & 0xFF);
}

std::vector<uint8_t> SolidPng(int32_t width, int32_t height, uint32_t argb) {
  return PicturePng(width, height, [argb](int32_t, int32_t) { return argb; });
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // The stream's state reports whether both the open and the write succeeded.
  return bool(out);
}

}  // namespace test_shell
