// libFuzzer target: PercentDecode and TextBetween. Texts: the text, a start
// marker, an end marker.
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = SplitFuzzInput(data, size);
  const Text& text = input.At(0);

  // Decoding never makes a zero byte, and never makes the text longer.
  const Text decoded = PercentDecode(text, input.Option(0));
  Require(!HoldsZeroByte(decoded.str()));
  if (!input.Option(0)) Require(decoded.size() <= text.size());

  // What is encoded byte by byte decodes back to the same bytes.
  const Text encoded = PercentEncode(text, input.Option(1));
  Require(PercentDecode(encoded) == text);
  Require(encoded.size() <= 3 * text.size());

  // The text between two markers is a piece of the text; without "#" in the
  // markers, no quote substitution can change them.
  const Text& start = input.At(1);
  const Text& end = input.At(2);
  const Text between = TextBetween(text, start, end);
  Require(text.str().find(between.str()) != std::string::npos);
  const bool plainMarkers =
      start.str().find('#') == std::string::npos && end.str().find('#') == std::string::npos;
  if (plainMarkers && !between.empty()) {
    const int from = FindText(text, start);
    Require(from != -1);
    // It follows the first start marker and is followed by the end marker.
    Require(TextMid(text, from + start.size(), between.size()) == between);
    Require(TextMid(text, from + start.size() + between.size(), end.size()) == end);
  }
  return 0;
}
