// Releasing what a transcript made, for tests: the client keeps its
// transcript until the process ends, a test that makes one per case frees
// its records so that the leak checker sees a clean exit.
#pragma once

#include "transcript/transcript.h"

namespace test_shell {

// Frees the state record, its fonts and metrics records and its entry list
// (the entries must have been cleared first). A null state is ignored.
void ReleaseTranscriptRecords(TranscriptState* state);
// Frees an entry the transcript does not own (one added in a hidden slot).
void ReleaseEntryRecords(MessageEntry* entry);

}  // namespace test_shell
