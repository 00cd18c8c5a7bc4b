// GbkToUtf8 and Utf8ToGbk on texts many times longer than the pieces they
// convert at a time: the result must be byte for byte that of converting
// the whole text to UTF-16 at once and back, wherever a character, a bad
// byte or a run of bad bytes happens to fall.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/codepage.h"
#include "text/text.h"

namespace {

// Bytes to draw from, so that texts hold what a given kind of text holds.
struct Alphabet {
  const char* name;
  std::string (*piece)(std::mt19937& random);
};

std::string GbkChinese(std::mt19937& random) {
  // Lead and trail bytes of common characters, and no byte that stands
  // alone: the pieces must be found by stepping through the characters.
  std::uniform_int_distribution<int> lead(0xB0, 0xF7), trail(0xA1, 0xFE);
  return {static_cast<char>(lead(random)), static_cast<char>(trail(random))};
}

std::string AnyNonZeroByte(std::mt19937& random) {
  std::uniform_int_distribution<int> byte(1, 0xFF);
  return {static_cast<char>(byte(random))};
}

std::string MixedUtf8(std::mt19937& random) {
  static const char* const kPieces[] = {"a",
                                        " ",
                                        "\xE4\xBD\xA0",
                                        "\xE5\xA5\xBD",
                                        "\xF0\x9F\x98\x80",  // 你, 好, an emoji
                                        "\xC3\xA9",
                                        "\xE4\xBD",
                                        "\x80",
                                        "\xBF\xBF",
                                        "\xF4\x90\x80\x80",  // cut, stray, too high
                                        "\xED\xA0\x80",
                                        "\xC0\xAF",
                                        "%",
                                        "\"text\": \""};
  std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
  return kPieces[pick(random)];
}

std::string ContinuationRuns(std::mt19937& random) {
  // Leads followed by long runs of continuation bytes.
  std::uniform_int_distribution<int> run(0, 9), byte(0x80, 0xBF);
  std::string piece = "\xE4";
  for (int i = run(random); i > 0; --i) piece.push_back(static_cast<char>(byte(random)));
  return piece;
}

Text MakeText(const Alphabet& alphabet, size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes;
  while (bytes.size() < length) bytes += alphabet.piece(random);
  return Text(std::move(bytes));
}

Text WholeRecode(const Text& text, int from, int to) {
  return WideToCodePage(CodePageToWide(text, from), to);
}

class LongRecodeTest : public ::testing::TestWithParam<Alphabet> {};

TEST_P(LongRecodeTest, MatchesTheWholeTextConversion) {
  for (size_t length : {size_t{16383}, size_t{16385}, size_t{100000}, size_t{300001}}) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      Text text = MakeText(GetParam(), length, seed);
      ASSERT_EQ(GbkToUtf8(text), WholeRecode(text, 936, 65001)) << length << " seed " << seed;
      ASSERT_EQ(Utf8ToGbk(text), WholeRecode(text, 65001, 936)) << length << " seed " << seed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, LongRecodeTest,
                         ::testing::Values(Alphabet{"GbkChinese", GbkChinese},
                                           Alphabet{"AnyNonZeroByte", AnyNonZeroByte},
                                           Alphabet{"MixedUtf8", MixedUtf8},
                                           Alphabet{"ContinuationRuns", ContinuationRuns}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// Runs of ASCII of every length between double-byte characters and bad
// bytes: converting the whole text gives the units of converting it one
// character at a time, however the runs fall on 8-byte boundaries. This
// checks the code page 936 decoder of the Linux build, which widens ASCII
// eight bytes at a time; on Windows the system's own converter decodes, and
// it treats a bad byte cut off at the end of its input in its own way.
TEST(GbkToWide, WholeTextMatchesCharacterByCharacter) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> run(0, 30), ascii(0x20, 0x7E), kind(0, 9);
  std::string text;
  while (text.size() < 20000) {
    for (int i = run(random); i > 0; --i) text.push_back(static_cast<char>(ascii(random)));
    int k = kind(random);
    text += k == 0   ? std::string("\x80")
            : k == 1 ? std::string("\xFF")
            : k == 2 ? std::string("\xB0")
                     : GbkChinese(random);
  }
  auto convert = [](const char* bytes, size_t length) {
    std::u16string units(length, u'\0');
    int count =
        MultiByteToWideChar(936, 0, bytes, static_cast<int>(length),
                            reinterpret_cast<WCHAR*>(units.data()), static_cast<int>(units.size()));
    units.resize(static_cast<size_t>(count > 0 ? count : 0));
    return units;
  };
  std::u16string whole = convert(text.data(), text.size());
  std::u16string pieces;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<uint8_t>(text[i]);
    auto next = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
    bool pair = b >= 0x81 && b <= 0xFE && i + 1 < text.size() && next >= 0x40 && next != 0x7F &&
                next != 0xFF;
    size_t length = pair ? 2 : 1;
    pieces += convert(text.data() + i, length);
    i += length;
  }
  EXPECT_EQ(whole, pieces);
}

#endif

}  // namespace
