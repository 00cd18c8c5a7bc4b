// libFuzzer target: MergeCookies. Texts: the cookies sent, those received.
#include <map>

#include "tests/fuzz/fuzz_input.h"
#include "web/cookies.h"

namespace {

std::map<std::string, int> NameCounts(const Text& cookies) {
  std::map<std::string, int> counts;
  const TextArray pairs = SplitText(cookies, "; ");
  for (const Text& pair : pairs.items()) ++counts[CookieName(pair).str()];
  return counts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = SplitFuzzInput(data, size);
  Text sent = input.At(0);
  Text received = input.At(1);
  const Text merged = MergeCookies(sent, received);
  Require(sent == merged);
  // The received variable holds its trimmed form, a final ";" given its blank.
  Text trimmed = TrimText(input.At(1));
  if (TextRight(trimmed, 1) == Text(";")) trimmed = ConcatText(trimmed, " ");
  Require(received == trimmed);

  // No pair twice, no deleted cookie, and no name twice unless the response
  // itself set that name more than once (those pairs are kept as set).
  const TextArray pairs = SplitText(merged, "; ");
  const std::map<std::string, int> receivedNames = NameCounts(received);
  std::map<std::string, int> seen;
  for (int i = 1; i <= ArraySize(pairs); ++i) {
    const Text& pair = ArrayElement(pairs, i);
    for (int j = 1; j < i; ++j) Require(!(ArrayElement(pairs, j) == pair));
    Require(TextRight(pair, 8) != Text("=deleted"));
    const std::string name = CookieName(pair).str();
    if (++seen[name] > 1) {
      auto found = receivedNames.find(name);
      Require(found != receivedNames.end() && found->second >= seen[name]);
    }
  }
  return 0;
}
