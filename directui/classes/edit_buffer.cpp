/*
 * Implements the single-line edit model on an EditBuffer. Text entering the buffer passes through
 * OneLine, is capped at kEditMaxLength, and caret and anchor are kept on code point boundaries by
 * the surrogate helpers. Edits run through DeleteSelection/DeleteRange and EditInsert, so a
 * selection is removed before new text goes in. Movement commands compute a target and then either
 * move the anchor with the caret or leave it to extend the selection. The IME composition is kept
 * apart in preedit and joins the text only on EditCommit; EditDisplayText and EditDisplayCaret
 * splice it over the selection for showing.
 */
#include "directui/classes/edit_buffer.h"

#include <algorithm>
#include <cstring>

#include "directui/core/utf.h"

namespace exdui {
namespace {

// True only when i splits a surrogate pair, so index 0 and the end never count. For example,
// {D83D, DE00} at i=1 gives true.
bool InsidePair(std::u16string_view text, size_t i) {
  return i > 0 && i < text.size() && IsHighSurrogate(text[i - 1]) && IsLowSurrogate(text[i]);
}

size_t PreviousBoundary(std::u16string_view text, size_t i) {
  if (i == 0) return 0;
  // Steps back over a whole pair: for {D83D, DE00}, i=2 checks index 1, finds it inside the pair
  // and returns 0. A lone surrogate steps back by one.
  return InsidePair(text, i - 1) ? i - 2 : i - 1;
}

size_t NextBoundary(std::u16string_view text, size_t i) {
  if (i >= text.size()) return text.size();
  // For {D83D, DE00}, i=0 checks index 1, finds the pair and returns 2.
  return InsidePair(text, i + 1) ? i + 2 : i + 1;
}

size_t Snap(std::u16string_view text, size_t i) {
  i = std::min(i, text.size());
  // Clamps first and then moves an index inside a pair back to the pair's start, so 1 becomes 0
  // for the pair above.
  return InsidePair(text, i) ? i - 1 : i;
}

bool IsLineBreak(char16_t u) {
  return u == 0x0A || u == 0x0D || u == 0x2028 || u == 0x2029;
}

// C0 and C1 control codes and DEL; they have no place in a line of text.
bool IsControl(char16_t u) {
  return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// Makes `text` fit on one line: each line break (CR LF counting as one) and
// each tab becomes a blank, other control codes go.
std::u16string OneLine(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (IsLineBreak(u)) {
      // CR LF gives a single blank because the LF is skipped here.
      if (u == 0x0D && i + 1 < text.size() && text[i + 1] == 0x0A) ++i;
      out += u' ';
    } else if (u == 0x09) {
      out += u' ';
    } else if (!IsControl(u)) {
      out += u;
    }
  }
  return out;
}

void DeleteRange(EditBuffer& edit, size_t start, size_t end) {
  // Callers pass start <= end <= text.size().
  edit.text.erase(start, end - start);
  // Two lone halves that meet across the gap now form a pair: the caret
  // goes before it rather than between its halves.
  edit.caret = edit.anchor = Snap(edit.text, start);
}

bool DeleteSelection(EditBuffer& edit) {
  // Does nothing and returns false when caret equals anchor. This lets Backspace and Delete fall
  // through to removing one code point.
  if (!EditHasSelection(edit)) return false;
  DeleteRange(edit, EditSelectionStart(edit), EditSelectionEnd(edit));
  return true;
}

// 0: blanks, 1: punctuation, 2: word characters. Only these explicit ranges
// count as blanks or punctuation; every other code point belongs to words.
int WordClass(char16_t u) {
  if (u == 0x20 || u == 0x09 || u == 0xA0 || u == 0x3000) return 0;
  if ((u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
      (u >= 0x7B && u <= 0x7E) || (u >= 0x3001 && u <= 0x303F) || (u >= 0xFF01 && u <= 0xFF0F))
    return 1;
  return 2;
}

}  // namespace

size_t EditSelectionStart(const EditBuffer& edit) {
  return std::min(edit.caret, edit.anchor);
}
size_t EditSelectionEnd(const EditBuffer& edit) {
  return std::max(edit.caret, edit.anchor);
}
bool EditHasSelection(const EditBuffer& edit) {
  return edit.caret != edit.anchor;
}
bool EditIsComposing(const EditBuffer& edit) {
  return !edit.preedit.empty();
}

void EditSetText(EditBuffer& edit, std::u16string_view text) {
  std::u16string line = OneLine(text);
  // Snapping keeps a pair that straddles the limit out whole: if units 32766 and 32767 form a
  // pair, the text is cut to 32766.
  if (line.size() > kEditMaxLength) line.resize(Snap(line, kEditMaxLength));
  edit.text = std::move(line);
  // The old composition is dropped because it stood in for a selection in the replaced text.
  edit.caret = edit.anchor = edit.text.size();
  edit.preedit.clear();
  edit.preeditCursor = 0;
}

bool EditInsert(EditBuffer& edit, std::u16string_view text) {
  std::u16string line = OneLine(text);
  // The selection goes first so its length frees room. changed keeps the deletion visible to the
  // caller even when the insert is then cut to nothing.
  bool changed = DeleteSelection(edit);
  // The min keeps room from underflowing. With 32760 units present, room is 7: a 10-unit paste
  // keeps 7 units, or 6 if units 6 and 7 form a pair.
  size_t room = kEditMaxLength - std::min(kEditMaxLength, edit.text.size());
  if (line.size() > room) {
    // Cut at a code point boundary so no half pair is left behind.
    line.resize(Snap(line, room));
  }
  if (line.empty()) return changed;
  edit.text.insert(edit.caret, line);
  edit.caret += line.size();
  // A lone high surrogate typed before a lone low one completes a pair: the
  // caret must not stay between the two halves.
  if (InsidePair(edit.text, edit.caret)) ++edit.caret;
  edit.anchor = edit.caret;
  return true;
}

bool EditBackspace(EditBuffer& edit) {
  // A selection is deleted in preference to any single code point.
  if (DeleteSelection(edit)) return true;
  if (edit.caret == 0) return false;
  DeleteRange(edit, PreviousBoundary(edit.text, edit.caret), edit.caret);
  return true;
}

bool EditDelete(EditBuffer& edit) {
  if (DeleteSelection(edit)) return true;
  if (edit.caret >= edit.text.size()) return false;
  DeleteRange(edit, edit.caret, NextBoundary(edit.text, edit.caret));
  return true;
}

void EditMoveLeft(EditBuffer& edit, bool extend) {
  if (!extend && EditHasSelection(edit)) {
    edit.caret = edit.anchor = EditSelectionStart(edit);
    return;
  }
  edit.caret = PreviousBoundary(edit.text, edit.caret);
  if (!extend) edit.anchor = edit.caret;
}

void EditMoveRight(EditBuffer& edit, bool extend) {
  if (!extend && EditHasSelection(edit)) {
    edit.caret = edit.anchor = EditSelectionEnd(edit);
    return;
  }
  edit.caret = NextBoundary(edit.text, edit.caret);
  if (!extend) edit.anchor = edit.caret;
}

void EditMoveWordLeft(EditBuffer& edit, bool extend) {
  const std::u16string& t = edit.text;
  size_t at = edit.caret;
  while (at > 0 && WordClass(t[PreviousBoundary(t, at)]) == 0) at = PreviousBoundary(t, at);
  if (at > 0) {
    int kind = WordClass(t[PreviousBoundary(t, at)]);
    while (at > 0 && WordClass(t[PreviousBoundary(t, at)]) == kind) at = PreviousBoundary(t, at);
  }
  EditMoveTo(edit, at, extend);
}

void EditMoveWordRight(EditBuffer& edit, bool extend) {
  const std::u16string& t = edit.text;
  size_t at = edit.caret;
  if (at < t.size()) {
    // A run of word characters or punctuation under the caret is left first, then the blanks. In
    // "ab, cd" from 0 the caret stops at 2, before the comma.
    int kind = WordClass(t[at]);
    if (kind != 0) {
      while (at < t.size() && WordClass(t[at]) == kind) at = NextBoundary(t, at);
    }
  }
  while (at < t.size() && WordClass(t[at]) == 0) at = NextBoundary(t, at);
  EditMoveTo(edit, at, extend);
}

void EditMoveHome(EditBuffer& edit, bool extend) {
  EditMoveTo(edit, 0, extend);
}
void EditMoveEnd(EditBuffer& edit, bool extend) {
  EditMoveTo(edit, edit.text.size(), extend);
}

void EditMoveTo(EditBuffer& edit, size_t unit, bool extend) {
  // A unit past the end is clamped to the end, and a unit inside a pair moves to the pair's start.
  edit.caret = Snap(edit.text, unit);
  if (!extend) edit.anchor = edit.caret;
}

void EditSelectAll(EditBuffer& edit) {
  edit.anchor = 0;
  edit.caret = edit.text.size();
}

void EditSelectWordAt(EditBuffer& edit, size_t unit) {
  const std::u16string& t = edit.text;
  if (t.empty()) return;
  size_t at = Snap(t, unit);
  // At the very end, the run before the end is the one selected.
  if (at == t.size()) at = PreviousBoundary(t, at);
  // Surrogate units lie outside every range of WordClass, so astral code points count as word
  // characters.
  int kind = WordClass(t[at]);
  size_t start = at;
  while (start > 0) {
    size_t prev = PreviousBoundary(t, start);
    if (WordClass(t[prev]) != kind) break;
    start = prev;
  }
  size_t end = NextBoundary(t, at);
  while (end < t.size() && WordClass(t[end]) == kind) end = NextBoundary(t, end);
  // The anchor goes at the start and the caret at the end, so Shift movement extends from the
  // run's end.
  edit.anchor = start;
  edit.caret = end;
}

bool EditCopy(const EditBuffer& edit, EditClipboard& clipboard) {
  if (!EditHasSelection(edit)) return false;
  size_t start = EditSelectionStart(edit);
  clipboard.SetText(std::u16string_view(edit.text).substr(start, EditSelectionEnd(edit) - start));
  return true;
}

bool EditCut(EditBuffer& edit, EditClipboard& clipboard) {
  if (!EditCopy(edit, clipboard)) return false;
  // Copy succeeding implies there is a selection, so this deletion always happens and reports
  // true.
  return DeleteSelection(edit);
}

bool EditPaste(EditBuffer& edit, EditClipboard& clipboard) {
  std::u16string text = clipboard.GetText();
  // An empty clipboard leaves the selection alone. Text that OneLine reduces to nothing still
  // deletes the selection through EditInsert.
  if (text.empty()) return false;
  return EditInsert(edit, text);
}

void EditSetComposition(EditBuffer& edit, std::u16string_view preedit, size_t cursorUnits) {
  edit.preedit = OneLine(preedit);
  // Clamped to the preedit's length and kept out of its pairs. An empty preedit leaves
  // EditIsComposing false.
  edit.preeditCursor = Snap(edit.preedit, cursorUnits);
}

void EditCommit(EditBuffer& edit, std::u16string_view text) {
  // Cleared before inserting, so the committed text replaces the selection the preedit was shown
  // over.
  edit.preedit.clear();
  edit.preeditCursor = 0;
  EditInsert(edit, text);
}

std::u16string EditDisplayText(const EditBuffer& edit) {
  if (!EditIsComposing(edit)) return edit.text;
  size_t start = EditSelectionStart(edit);
  // For "abcd" with selection [1,3) and preedit "xyz", the result is "axyzd", and EditDisplayCaret
  // is 1 plus preeditCursor.
  std::u16string shown = edit.text.substr(0, start);
  shown += edit.preedit;
  shown.append(edit.text, EditSelectionEnd(edit), std::u16string::npos);
  return shown;
}

size_t EditDisplayCaret(const EditBuffer& edit) {
  if (!EditIsComposing(edit)) return edit.caret;
  return EditSelectionStart(edit) + edit.preeditCursor;
}

int32_t EditGetTextLength(const EditBuffer& edit) {
  return static_cast<int32_t>(edit.text.size());
}

int32_t EditGetText(const EditBuffer& edit, void* buffer, int32_t bytes) {
  if (buffer == nullptr || bytes < 2) return 0;
  // One unit is kept back for the NUL. With bytes=7, 7/2-1 gives 2 units, so 6 bytes are written
  // and the odd byte is left untouched.
  size_t units = std::min(edit.text.size(), static_cast<size_t>(bytes / 2 - 1));
  // A short buffer ends before a pair rather than keeping half of it.
  units = Snap(edit.text, units);
  unsigned char* out = static_cast<unsigned char*>(buffer);
  // memcpy copies byte by byte, so the buffer needs no char16_t alignment.
  std::memcpy(out, edit.text.data(), units * 2);
  const char16_t nul = 0;
  std::memcpy(out + units * 2, &nul, 2);
  return static_cast<int32_t>(units);
}

}  // namespace exdui
