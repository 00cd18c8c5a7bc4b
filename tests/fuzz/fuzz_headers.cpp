// libFuzzer target: NormalizeHeaderNames on any header block.
#include "tests/fuzz/fuzz_input.h"
#include "web/headers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = SplitFuzzInput(data, size);
  const Text& block = input.At(0);
  const Text normalized = NormalizeHeaderNames(block);
  Require(normalized.size() <= block.size());
  // Only the case of letters changes, and only in the names: the lines with a
  // colon come back in order, each from its colon on exactly as it was.
  const TextArray before = SplitText(block, "\r\n");
  const TextArray after = SplitText(normalized, "\r\n");
  int next = 1;
  for (const Text& line : before.items()) {
    const int colon = FindText(line, ":");
    if (colon == -1) continue;
    const Text& out = ArrayElement(after, next++);
    Require(out.size() == line.size());
    Require(ToLowerCase(out) == ToLowerCase(line));
    Require(TextRight(out, line.size() - colon + 1) == TextRight(line, line.size() - colon + 1));
  }
  Require(next - 1 == ArraySize(after));
  // Normalising twice changes nothing more.
  Require(NormalizeHeaderNames(normalized) == normalized);
  return 0;
}
