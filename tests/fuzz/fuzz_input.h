// Turns a fuzzer's bytes into the arguments of a text routine: the first byte
// holds option bits, the rest splits at zero bytes into texts (a Text never
// holds a zero byte, so the zero is free to separate them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/text.h"

struct FuzzInput {
  uint8_t options = 0;
  std::vector<Text> texts;

  bool Option(int bit) const { return (options >> bit) & 1; }
  // The index-th text; the empty Text when the input holds fewer.
  const Text& At(size_t index) const {
    static const Text kEmpty;
    return index < texts.size() ? texts[index] : kEmpty;
  }
};

inline FuzzInput SplitFuzzInput(const uint8_t* data, size_t size) {
  FuzzInput input;
  if (size == 0) return input;
  input.options = data[0];
  std::string piece;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      input.texts.emplace_back(std::move(piece));
      piece.clear();
    } else {
      piece.push_back(static_cast<char>(data[i]));
    }
  }
  input.texts.emplace_back(std::move(piece));
  return input;
}

// Ends the run when a property does not hold, so libFuzzer keeps the input.
inline void Require(bool property) {
  if (!property) std::abort();
}

// True when stepping through the text by characters (a byte 0x80-0xFF with
// the byte after it) ends on a lead byte that has no byte after it.
inline bool EndsInLoneLeadByte(const Text& text) {
  const std::string& bytes = text.str();
  size_t i = 0;
  while (i < bytes.size()) i += static_cast<uint8_t>(bytes[i]) >= 0x80 ? 2 : 1;
  return i > bytes.size();
}

inline bool HoldsZeroByte(const std::string& bytes) {
  return bytes.find('\0') != std::string::npos;
}
