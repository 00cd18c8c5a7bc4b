// libFuzzer target: the character-stepping search and editing primitives.
// Texts: the text, the sought text (or delimiter), a replacement.
#include "tests/fuzz/fuzz_input.h"
#include "web/cookies.h"

namespace {

bool IsSpaceAt(const std::string& bytes, size_t at) {
  return bytes[at] == ' ' || bytes.compare(at, 2, "\xA1\xA1") == 0;
}

void CheckSplit(const Text& text, const Text& delimiter) {
  const TextArray pieces = SplitText(text, delimiter);
  Require(ArraySize(pieces) <= TextLength(text) + 1);
  const bool endsInDelimiter =
      text.size() >= delimiter.size() &&
      text.str().compare(text.size() - delimiter.size(), delimiter.size(), delimiter.str()) == 0;
  if (text.empty() || delimiter.empty() || endsInDelimiter || EndsInLoneLeadByte(text)) return;
  // Joined again by the delimiter, the pieces give the text back.
  std::string joined;
  for (int i = 1; i <= ArraySize(pieces); ++i) {
    if (i > 1) joined += delimiter.str();
    joined += ArrayElement(pieces, i).str();
  }
  Require(joined == text.str());
}

void CheckSearch(const Text& text, const Text& sought, bool ignoreCase) {
  const int length = TextLength(sought);
  const int forward = FindText(text, sought, 1, ignoreCase);
  const int backward = FindTextReverse(text, sought, std::nullopt, ignoreCase);
  for (int found : {forward, backward}) {
    Require(found == -1 || (found >= 1 && found + length - 1 <= TextLength(text)));
    if (found == -1 || ignoreCase) continue;
    Require(TextMid(text, found, length) == sought);
  }
  // Whatever the forward search finds, the reverse search finds it or a later one.
  if (forward != -1 && !sought.empty()) Require(backward >= forward);
  if (ignoreCase) {
    Require(forward == FindText(ToLowerCase(text), ToLowerCase(sought), 1, true));
  }
}

void CheckEditing(const Text& text, const Text& sought, const Text& replacement) {
  // Replacing the sought text by itself changes nothing, unless a lone lead
  // byte ends either: the scan drops one at the end of the text, and a match
  // ending in one shifts the character steps after it.
  if (!EndsInLoneLeadByte(text) && !EndsInLoneLeadByte(sought)) {
    Require(ReplaceText(text, sought, sought) == text);
  }
  const Text replaced = ReplaceText(text, sought, replacement);
  if (sought.empty()) Require(replaced == text);

  const Text upper = ToUpperCase(text);
  const Text lower = ToLowerCase(text);
  Require(upper.size() == text.size() && lower.size() == text.size());
  Require(ToLowerCase(upper) == lower && ToUpperCase(lower) == upper);

  // The trimmed text is a piece of the text that starts with no space.
  const Text trimmed = TrimText(text);
  Require(text.str().find(trimmed.str()) != std::string::npos);
  if (!trimmed.empty()) Require(!IsSpaceAt(trimmed.str(), 0));

  // The text left of a marker is a prefix that the marker follows.
  const Text left = TextLeftOfMarker(text, sought);
  Require(text.str().compare(0, left.str().size(), left.str()) == 0);
  if (!left.empty()) Require(text.str().compare(left.size(), sought.size(), sought.str()) == 0);

  // Characters, taken together again, give the text back.
  TextArray characters;
  const int count = SplitCharacters(text, characters);
  Require(count == ArraySize(characters));
  std::string joined;
  for (const Text& character : characters.items()) {
    Require(character.size() == 1 || character.size() == 2);
    joined += character.str();
  }
  Require(joined == text.str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = SplitFuzzInput(data, size);
  const Text& text = input.At(0);
  const Text& sought = input.At(1);
  CheckSplit(text, sought);
  CheckSearch(text, sought, input.Option(0));
  CheckEditing(text, sought, input.At(2));
  return 0;
}
