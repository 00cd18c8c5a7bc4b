// Starting and stopping the library, and the one record of its state.
#include "directui/core/library.h"

#include <algorithm>

#include "directui/core/utf.h"
#include "directui/core/window.h"
#include "directui/include/exdui_export.h"

namespace exdui {

// A function-local static: built on first use and destroyed at process exit, which is when
// FontState frees every font.
LibraryState& Library() {
  static LibraryState state;
  return state;
}

bool LibraryInitialised() {
  return Library().initialised;
}

// A null backend error leaves the reason ending in ": ".
void NoteFailure(const char* what) {
  const char* why = Backend().LastError();
  const std::string reason = std::string(what) + ": " + (why != nullptr ? why : "");
  Library().lastError = Utf8ToUtf16(reason);
}

}  // namespace exdui

using namespace exdui;

// The theme and default font are applied on every call, even when the library is already running,
// so a second call changes the theme without restarting the backend. A negative theme length is
// treated as 0.
EXDUI_EXPORT int32_t Ex_Init(intptr_t, uint32_t, intptr_t, const char16_t*,
                             const void* lpDefaultTheme, intptr_t dwDefaultThemeLen, const void*,
                             intptr_t) {
  LibraryState& library = Library();
  // The theme is read now: the caller may free its bytes when this returns.
  const size_t length = dwDefaultThemeLen > 0 ? static_cast<size_t>(dwDefaultThemeLen) : 0;
  ParseTheme(lpDefaultTheme, length, &library.theme);
  SetDefaultFont(library.theme.fontFamily, library.theme.fontSize);
  if (library.initialised) return 1;
  if (!Backend().Init()) {
    NoteFailure("no video driver could start");
    return 0;
  }
  library.initialised = true;
  return 1;
}

EXDUI_EXPORT int32_t Ex_UnInit() {
  LibraryState& library = Library();
  if (!library.initialised) return 0;
  // Iteration runs over a local vector, so changes that DestroyWindow makes to library.windows do
  // not disturb the loop.
  std::vector<Window*> windows;
  windows.swap(library.windows);
  for (Window* w : windows) DestroyWindow(w);
  ClearPostedEvents();
  library.frames.clear();
  library.paint.visits.clear();
  library.paint.openPaints.clear();
  library.paint.passDepth = 0;
  // Pictures still shown through a handle keep their own references.
  ClearPictureCache();
  Backend().Quit();
  library.initialised = false;
  return 1;
}

EXDUI_EXPORT int32_t Ex_GetLastErrorText(char16_t* lpwzBuffer, int32_t nCapacity) {
  if (lpwzBuffer == nullptr || nCapacity <= 0) return 0;
  const std::u16string& reason = Library().lastError;
  // One unit is kept for the terminator. Example: capacity 4 and a 10-unit reason copy 3 units,
  // write 0 after them and return 3.
  const size_t units = std::min(reason.size(), static_cast<size_t>(nCapacity - 1));
  std::copy_n(reason.begin(), units, lpwzBuffer);
  lpwzBuffer[units] = 0;
  return static_cast<int32_t>(units);
}
