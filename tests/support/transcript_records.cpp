/*
 * Frees the records of a transcript state or of a message entry. The pieces are freed first and
 * then the block holding their pointers, since the parent's fields must stay readable until each
 * is freed.
 */
#include "tests/support/transcript_records.h"

#include "transcript/local_blocks.h"
#include "transcript/pointer_array.h"
#include "ui/exdui.h"

namespace test_shell {

void ReleaseTranscriptRecords(TranscriptState* state) {
  if (state == nullptr) return;
  if (state->entries != nullptr) DestroyPointerArray(state->entries);
  FreeLocalBlock(state->fonts);
  FreeLocalBlock(state->metrics);
  FreeLocalBlock(state);
}

void ReleaseEntryRecords(MessageEntry* entry) {
  if (entry == nullptr) return;
  _img_destroy(entry->avatar);
  FreeLocalBlock(entry->name);
  FreeLocalBlock(entry->text);
  FreeLocalBlock(entry);
}

}  // namespace test_shell
