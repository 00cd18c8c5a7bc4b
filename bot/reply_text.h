// Turns an answer into the text that goes between the reply's answer quotes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Answers longer than this many bytes of UTF-8 are cut, at a character, and
// end in an ellipsis: a bubble several screens high helps nobody.
constexpr size_t kMaxAnswerBytes = 2000;

// The client percent-decodes the whole reply, converts it from UTF-8 to code
// page 936 and ends the answer at the first double quote. So "%" and "\"
// travel percent-encoded, a line break travels as "%0A", a double quote
// becomes a typographic one (opening and closing in turn), other control
// characters become blanks, and characters code page 936 cannot show, or
// bytes that are no UTF-8, are dropped rather than arriving as "?".
std::string ClientSafeAnswer(std::string_view utf8);
