// libFuzzer target: the code page conversions between code page 936, UTF-16
// and UTF-8. Texts: a narrow text; the raw bytes after the option byte also
// serve as UTF-16 input.
#include "tests/fuzz/fuzz_input.h"

namespace {

// UTF-16 results end in exactly one zero unit, their only one.
void RequireTerminatedWide(const Bytes& wide) {
  const std::string& bytes = wide.str();
  Require(bytes.size() >= 2 && bytes.size() % 2 == 0);
  for (size_t i = 0; i + 2 < bytes.size(); i += 2) Require(bytes[i] != 0 || bytes[i + 1] != 0);
  Require(bytes[bytes.size() - 2] == 0 && bytes[bytes.size() - 1] == 0);
}

bool IsValidUtf8(const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    const size_t length = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC2 ? 2
                                         : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = SplitFuzzInput(data, size);
  const Text& text = input.At(0);
  const int codePage = input.Option(0) ? 65001 : 936;

  const Bytes wide = AnsiToWide(text, codePage);
  RequireTerminatedWide(wide);
  RequireTerminatedWide(CodePageToWide(text, codePage));
  Require(!HoldsZeroByte(WideToAnsi(wide, codePage).str()));

  // Any bytes as UTF-16, a zero unit or an odd byte among them.
  const Bytes raw(size > 0 ? data + 1 : data, size > 0 ? static_cast<int>(size - 1) : 0);
  for (const Text& narrow : {WideToAnsi(raw, codePage), WideToCodePage(raw, codePage)}) {
    Require(!HoldsZeroByte(narrow.str()));
  }

  const Text utf8 = GbkToUtf8(text);
  Require(!HoldsZeroByte(utf8.str()) && IsValidUtf8(utf8.str()));
  const Text gbk = Utf8ToGbk(text);
  Require(!HoldsZeroByte(gbk.str()));
  // ASCII passes through every conversion unchanged.
  bool ascii = true;
  for (char c : text.str()) ascii = ascii && static_cast<uint8_t>(c) < 0x80;
  if (ascii) {
    Require(utf8 == text && gbk == text);
    Require(WideToAnsi(wide, codePage) == text);
  }
  return 0;
}
