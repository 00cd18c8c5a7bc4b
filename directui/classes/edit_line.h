// The edit box's shown line, laid out in pieces: an edit lays out again only
// the pieces it touches, and carets, hits, ranges and drawing add up the
// pieces' offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "directui/backend/backend.h"
#include "directui/classes/edit_buffer.h"

namespace exdui {

// Pieces of the line hold about this many units, cut at blanks and after
// ideographs where possible; a piece grows past the longest only when no cut
// is safe (a right-to-left run).
constexpr size_t kEditChunkUnits = 256;
constexpr size_t kEditChunkMaxUnits = 512;

// One piece of the shown line, laid out on its own.
struct EditChunk {
  size_t start = 0;  // first unit, in the shown text
  size_t length = 0;
  BackendLine* line = nullptr;
  double x = 0;  // left edge, from the line's start
  double width = 0;
  double height = 0;
  double baseline = 0;  // below the piece's top
};

// The layout of what the box shows, in pieces, so that an edit lays out again
// only the pieces it touches: a whole line of the box's longest text costs
// too much to lay out on every keystroke.
struct EditLine {
  std::u16string text;  // the shown text
  BackendFont* font = nullptr;
  int32_t underlineStart = -1;  // the composition, in units of text
  int32_t underlineEnd = -1;
  uint32_t underlineColor = 0;
  std::vector<EditChunk> chunks;  // in order, covering the text; one, empty, for no text
  double width = 0;
  double height = 0;
  double ascent = 0;  // the shared baseline, below the line's top
};

// Brings the layout up to date with what the box shows, laying out again
// only the pieces whose text or underline changed.
void EditLayOut(EditLine& line, const EditBuffer& edit, BackendFont* font, uint32_t underlineColor);
// Frees the pieces' layouts and forgets the text.
void EditLineClear(EditLine& line);

// Where a unit boundary of the shown text can be cut between two pieces:
// whether a cut before `unit` keeps graphemes, surrogate pairs and
// right-to-left runs whole, and prefers blanks and ideographs.
enum class EditCutKind : uint8_t { Never, Allowed, Preferred };
EditCutKind EditCutBefore(std::u16string_view text, size_t unit);

// The caret's x before a unit of the shown text, from the line's start.
double EditLineCaretX(const EditLine& line, size_t unit);
// The unit boundary of the shown text nearest to x (from the line's start).
size_t EditLineHitTest(const EditLine& line, double x);
// The first piece whose right edge is past x: where drawing from x starts.
size_t EditChunkAtX(const EditLine& line, double x);

}  // namespace exdui
