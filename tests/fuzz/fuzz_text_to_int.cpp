// libFuzzer target: TextToInt, against a plain reading of ASCII decimal text.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "tests/fuzz/fuzz_input.h"

namespace {

// The value of an optional sign followed by ASCII digits, limited to the
// 32-bit range; false when the text is not of that form.
bool ReadPlainDecimal(const std::string& bytes, int64_t* value) {
  size_t i = bytes.empty() || (bytes[0] != '+' && bytes[0] != '-') ? 0 : 1;
  if (i == bytes.size()) return false;
  int64_t magnitude = 0;
  for (size_t j = i; j < bytes.size(); ++j) {
    if (bytes[j] < '0' || bytes[j] > '9') return false;
    magnitude = std::min<int64_t>(magnitude * 10 + (bytes[j] - '0'), int64_t{1} << 40);
  }
  const int64_t signedValue = bytes[0] == '-' ? -magnitude : magnitude;
  *value = std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max());
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = SplitFuzzInput(data, size);
  const Text& text = input.At(0);
  const int value = TextToInt(text);
  int64_t expected = 0;
  if (ReadPlainDecimal(text.str(), &expected)) Require(value == expected);
  // What follows the number never changes it, unless it goes on with a
  // digit, ASCII or full-width (0xA3 0xB0-0xB9).
  const Text& tail = input.At(1);
  const char next = tail.empty() ? 0 : tail.str()[0];
  if (ReadPlainDecimal(text.str(), &expected) && (next < '0' || next > '9') && next != '\xA3') {
    Require(TextToInt(ConcatText(text, tail)) == value);
  }
  // Without a digit anywhere there is no number.
  if (text.str().find_first_of("0123456789") == std::string::npos &&
      text.str().find('\xA3') == std::string::npos) {
    Require(value == 0);
  }
  return 0;
}
