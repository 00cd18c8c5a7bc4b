#include "tests/app/app_fixture.h"

#include <unistd.h>

#include <climits>

#include "tests/support/test_files.h"
#include "platform/memory.h"
#include "tests/support/transcript_records.h"
#include "transcript/pointer_array.h"

// Lets gtest print a ShownEntry in failure messages as {kind N, "text"}.
void PrintTo(const ShownEntry& entry, std::ostream* out) {
  *out << "{kind " << entry.kind << ", \"" << entry.text << "\"}";
}

void MainWindowFixture::SetUp() {
  exdui_recorder::Reset();
  exdui_recorder::NameRoutine(&OnMainWindowMessage, "OnMainWindowMessage");
  exdui_recorder::NameRoutine(&OnInputEvent, "OnInputEvent");
  exdui_recorder::NameRoutine(&OnTranscriptFrameMessage, "OnTranscriptFrameMessage");
  exdui_recorder::NameRoutine(&PaintTranscript, "PaintTranscript");
  gMainWindow = MainWindowValues{};
  // Saved before the chdir below so TearDown can return here; if getcwd fails it stays empty and
  // TearDown does not change directory.
  char cwd[PATH_MAX] = {};
  if (getcwd(cwd, sizeof cwd) != nullptr) previousDirectory_ = cwd;
  dir_ = MakeTempDirectory("tovi-window-");
  ASSERT_FALSE(dir_.empty());
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

void MainWindowFixture::TearDown() {
  // Leaves the temporary directory before RemoveTree deletes it.
  if (!previousDirectory_.empty() && chdir(previousDirectory_.c_str()) != 0) {
    ADD_FAILURE() << "cannot return to " << previousDirectory_;
  }
  RemoveTree(dir_);
  ReleaseTranscriptRecords();
  // Reset only after the records are released, since ReleaseTranscriptRecords finds them through
  // gMainWindow.transcript.
  gMainWindow = MainWindowValues{};
}

// The client's transcript lives until the process ends; a test that makes
// one per case releases its records itself.
void MainWindowFixture::ReleaseTranscriptRecords() {
  if (gMainWindow.transcript == 0) return;
  ClearTranscript(gMainWindow.transcript);
  // The transcript's user data holds its content object, and that object's user data holds the
  // TranscriptState.
  HEXHANDLE content = static_cast<HEXHANDLE>(Ex_ObjGetLong(gMainWindow.transcript, EXOL_USERDATA));
  auto* state = reinterpret_cast<TranscriptState*>(Ex_ObjGetLong(content, EXOL_USERDATA));
  if (state == nullptr) return;
  test_shell::ReleaseTranscriptRecords(state);
  // Zeroed so that Entries, or a second release, finds no state and stops.
  Ex_ObjSetLong(content, EXOL_USERDATA, 0);
}

void MainWindowFixture::OpenWindow() {
  exdui_recorder::SetMessageLoop([] {});
  RunMainWindow();
  ASSERT_NE(gMainWindow.inputBox, 0);
  ASSERT_NE(gMainWindow.transcript, 0);
}

void MainWindowFixture::TypeAndEnter(const std::string& utf8) {
  exdui_recorder::SetObjectText(gMainWindow.inputBox, utf8);
  // 13 is the carriage return, the character Enter produces.
  exdui_recorder::Deliver(gMainWindow.inputBox, EXM_CHAR, 13, 0);
}

std::vector<ShownEntry> MainWindowFixture::Entries() const {
  std::vector<ShownEntry> shown;
  HEXHANDLE content = static_cast<HEXHANDLE>(Ex_ObjGetLong(gMainWindow.transcript, EXOL_USERDATA));
  auto* state = reinterpret_cast<TranscriptState*>(Ex_ObjGetLong(content, EXOL_USERDATA));
  if (state == nullptr || state->entries == nullptr) return shown;
  // Pointer array positions run from 1 to the count inclusive; empty slots are skipped.
  for (int32_t i = 1; i <= PointerArrayCount(state->entries); ++i) {
    auto* slot = reinterpret_cast<EntrySlot*>(PointerArrayGet(state->entries, i));
    if (slot == nullptr || slot->entry == nullptr) continue;
    shown.push_back({slot->entry->kind, exdui_recorder::Utf8(slot->entry->text)});
  }
  return shown;
}
