#include "directui/classes/edit_line.h"

#include <algorithm>
#include <tuple>

namespace exdui {
namespace {

// How many units before a cut its safety depends on: two code points.
constexpr size_t kCutLooksBack = 4;

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point starting at `unit`, or 0 past the end.
char32_t CodePointAt(std::u16string_view text, size_t unit) {
  if (unit >= text.size()) return 0;
  const char16_t first = text[unit];
  if (IsHighSurrogate(first) && unit + 1 < text.size() && IsLowSurrogate(text[unit + 1]))
    return 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (text[unit + 1] - 0xDC00);
  return first;
}

// The start of the code point ending just before `unit` (0 stays 0).
size_t PreviousCodePoint(std::u16string_view text, size_t unit) {
  if (unit == 0) return 0;
  if (unit >= 2 && IsLowSurrogate(text[unit - 1]) && IsHighSurrogate(text[unit - 2]))
    return unit - 2;
  return unit - 1;
}

// Code points that belong to the one before them: combining marks, joiners,
// variation selectors, skin tone modifiers and emoji tags.
bool ExtendsPrevious(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) ||
         (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0x3099 && c <= 0x309A) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool IsRegionalIndicator(char32_t c) {
  return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Hebrew, Arabic, Syriac, Thaana, NKo and their presentation forms: a piece
// laid out alone orders its own right-to-left run, so such a run stays in one piece.
bool IsRightToLeft(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
         (c >= 0x1E800 && c <= 0x1EFFF);
}

// Blanks and ideographs end a shaping run cleanly: a cut after one changes nothing drawn.
bool EndsCleanly(char32_t c) {
  return c == 0x20 || c == 0x3000 || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x3FFFF);
}

// The end of the piece starting at `from` within [from, end): the first
// preferred cut from the usual length up to the longest, else the first
// allowed one there, else the first cut of any kind further on.
size_t PieceEnd(std::u16string_view text, size_t from, size_t end) {
  if (end - from <= kEditChunkMaxUnits) return end;
  const size_t usual = from + kEditChunkUnits, longest = from + kEditChunkMaxUnits;
  size_t allowed = 0;
  for (size_t unit = usual; unit <= longest; ++unit) {
    const EditCutKind cut = EditCutBefore(text, unit);
    if (cut == EditCutKind::Preferred) return unit;
    if (cut == EditCutKind::Allowed && allowed == 0) allowed = unit;
  }
  if (allowed != 0) return allowed;
  for (size_t unit = longest + 1; unit < end; ++unit)
    if (EditCutBefore(text, unit) != EditCutKind::Never) return unit;
  return end;
}

EditChunk LayOutChunk(const EditLine& line, size_t start, size_t length) {
  const BackendOps& ops = Backend();
  EditChunk chunk;
  chunk.start = start;
  chunk.length = length;
  int32_t underlineStart = -1, underlineEnd = -1;
  if (line.underlineStart >= 0) {
    const int32_t from = static_cast<int32_t>(start), to = static_cast<int32_t>(start + length);
    const int32_t a = std::max(line.underlineStart, from), b = std::min(line.underlineEnd, to);
    if (a < b) {
      underlineStart = a - from;
      underlineEnd = b - from;
    }
  }
  chunk.line = ops.LineCreate(line.font, line.text.data() + start, static_cast<int32_t>(length),
                              underlineStart, underlineEnd, line.underlineColor);
  const BackendTextSize size = ops.LineSize(chunk.line);
  chunk.width = size.width;
  chunk.height = size.height;
  chunk.baseline = ops.LineBaseline != nullptr ? ops.LineBaseline(chunk.line) : 0;
  return chunk;
}

// Lays out [start, end) of the text as pieces, appended to `out`.
void LayOutRange(const EditLine& line, size_t start, size_t end, std::vector<EditChunk>& out) {
  size_t from = start;
  do {
    const size_t to = PieceEnd(line.text, from, end);
    out.push_back(LayOutChunk(line, from, to - from));
    from = to;
  } while (from < end);
}

// Places the pieces one after another and finds the line's shared baseline.
void PlaceChunks(EditLine& line) {
  double x = 0, ascent = 0, descent = 0;
  for (EditChunk& chunk : line.chunks) {
    chunk.x = x;
    x += chunk.width;
    ascent = std::max(ascent, chunk.baseline);
    descent = std::max(descent, chunk.height - chunk.baseline);
  }
  line.width = x;
  line.ascent = ascent;
  line.height = ascent + descent;
}

// The piece holding `unit` (the last one for the text's end).
size_t ChunkOfUnit(const EditLine& line, size_t unit) {
  auto after = std::upper_bound(line.chunks.begin(), line.chunks.end(), unit,
                                [](size_t u, const EditChunk& c) { return u < c.start; });
  return after == line.chunks.begin() ? 0 : static_cast<size_t>(after - line.chunks.begin()) - 1;
}

}  // namespace

EditCutKind EditCutBefore(std::u16string_view text, size_t unit) {
  if (unit == 0 || unit >= text.size()) return EditCutKind::Never;
  if (IsLowSurrogate(text[unit]) && IsHighSurrogate(text[unit - 1])) return EditCutKind::Never;
  const char32_t next = CodePointAt(text, unit);
  const size_t previousStart = PreviousCodePoint(text, unit);
  const char32_t previous = CodePointAt(text, previousStart);
  if (ExtendsPrevious(next) || previous == 0x200D) return EditCutKind::Never;
  if (IsRegionalIndicator(previous) && IsRegionalIndicator(next)) return EditCutKind::Never;
  // A blank between two right-to-left words is part of their run too.
  const char32_t beforePrevious =
      previousStart == 0 ? 0 : CodePointAt(text, PreviousCodePoint(text, previousStart));
  if (IsRightToLeft(previous) || IsRightToLeft(next) || IsRightToLeft(beforePrevious))
    return EditCutKind::Never;
  return EndsCleanly(previous) ? EditCutKind::Preferred : EditCutKind::Allowed;
}

void EditLayOut(EditLine& line, const EditBuffer& edit, BackendFont* font,
                uint32_t underlineColor) {
  std::u16string shown = EditDisplayText(edit);
  int32_t underlineStart = -1, underlineEnd = -1;
  if (EditIsComposing(edit)) {
    underlineStart = static_cast<int32_t>(EditSelectionStart(edit));
    underlineEnd = underlineStart + static_cast<int32_t>(edit.preedit.size());
  }
  if (line.chunks.empty() || line.font != font || line.underlineColor != underlineColor) {
    EditLineClear(line);
    line.text = std::move(shown);
    line.font = font;
    line.underlineStart = underlineStart;
    line.underlineEnd = underlineEnd;
    line.underlineColor = underlineColor;
    LayOutRange(line, 0, line.text.size(), line.chunks);
    PlaceChunks(line);
    return;
  }

  // What changed: the units between the common start and the common end,
  // widened to the old and the new underline when that moved.
  const std::u16string& old = line.text;
  const size_t oldSize = old.size();
  const size_t shorter = std::min(old.size(), shown.size());
  size_t prefix = 0;
  while (prefix < shorter && old[prefix] == shown[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < shorter - prefix &&
         old[old.size() - 1 - suffix] == shown[shown.size() - 1 - suffix])
    ++suffix;
  const bool underlineMoved =
      underlineStart != line.underlineStart || underlineEnd != line.underlineEnd;
  if (prefix == old.size() && old.size() == shown.size() && !underlineMoved) return;
  if (underlineMoved) {
    for (auto [start, end, length] :
         {std::tuple{line.underlineStart, line.underlineEnd, old.size()},
          std::tuple{underlineStart, underlineEnd, shown.size()}}) {
      if (start < 0) continue;
      prefix = std::min(prefix, static_cast<size_t>(start));
      suffix = std::min(suffix, length - std::min(length, static_cast<size_t>(end)));
    }
  }

  // The pieces to lay out again: every piece whose starting cut looks at a
  // changed unit (a cut looks up to two code points back and one ahead), and
  // the one holding the first unchanged unit after the change.
  const size_t first = ChunkOfUnit(line, prefix - std::min<size_t>(prefix, 2));
  const size_t last =
      suffix == 0 ? line.chunks.size() - 1
                  : ChunkOfUnit(line, std::min(oldSize - suffix + kCutLooksBack, oldSize - 1));
  const size_t regionStart = line.chunks[first].start;
  const size_t oldRegionEnd = line.chunks[last].start + line.chunks[last].length;
  const size_t newRegionEnd = oldRegionEnd + shown.size() - oldSize;

  for (size_t i = first; i <= last; ++i) Backend().LineDestroy(line.chunks[i].line);
  line.text = std::move(shown);
  line.underlineStart = underlineStart;
  line.underlineEnd = underlineEnd;
  std::vector<EditChunk> fresh;
  LayOutRange(line, regionStart, newRegionEnd, fresh);
  for (size_t i = last + 1; i < line.chunks.size(); ++i)
    line.chunks[i].start = line.chunks[i].start + line.text.size() - oldSize;
  line.chunks.erase(line.chunks.begin() + static_cast<std::ptrdiff_t>(first),
                    line.chunks.begin() + static_cast<std::ptrdiff_t>(last + 1));
  line.chunks.insert(line.chunks.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(),
                     fresh.end());
  PlaceChunks(line);
}

void EditLineClear(EditLine& line) {
  for (EditChunk& chunk : line.chunks) Backend().LineDestroy(chunk.line);
  line.chunks.clear();
  line.text.clear();
  line.font = nullptr;
  line.underlineStart = line.underlineEnd = -1;
  line.width = line.height = line.ascent = 0;
}

double EditLineCaretX(const EditLine& line, size_t unit) {
  if (line.chunks.empty()) return 0;
  const EditChunk& chunk = line.chunks[ChunkOfUnit(line, unit)];
  const size_t inChunk = std::min(unit - std::min(unit, chunk.start), chunk.length);
  return chunk.x + Backend().LineCaretX(chunk.line, static_cast<int32_t>(inChunk));
}

size_t EditChunkAtX(const EditLine& line, double x) {
  auto it = std::partition_point(line.chunks.begin(), line.chunks.end(),
                                 [x](const EditChunk& c) { return c.x + c.width <= x; });
  if (it == line.chunks.end()) return line.chunks.empty() ? 0 : line.chunks.size() - 1;
  return static_cast<size_t>(it - line.chunks.begin());
}

size_t EditLineHitTest(const EditLine& line, double x) {
  if (line.chunks.empty() || x <= 0) return 0;
  const EditChunk& chunk = line.chunks[EditChunkAtX(line, x)];
  const int32_t inChunk = Backend().LineHitTest(chunk.line, x - chunk.x);
  return chunk.start + std::min(static_cast<size_t>(std::max(0, inChunk)), chunk.length);
}

}  // namespace exdui
