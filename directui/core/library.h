// The library's life, Ex_Init to Ex_UnInit, and its state in one record.
//
// Everything the core keeps between calls lives in LibraryState: the handle
// table, the theme, the windows, the dispatch frames, the painting pipeline
// and the fonts. Ex_Init builds the session's part (theme, backend); Ex_UnInit
// destroys the windows and clears what they left. The handle table and the
// fonts outlast a session: drawing needs no Ex_Init, and fonts given to a
// caller live until the process ends.
#pragma once

#include <string>
#include <vector>

#include "directui/core/brush.h"
#include "directui/core/dispatch.h"
#include "directui/core/font.h"
#include "directui/core/handles.h"
#include "directui/core/paint.h"
#include "directui/core/picture_cache.h"
#include "directui/core/posted_events.h"
#include "directui/core/theme.h"

namespace exdui {

struct Window;

struct LibraryState {
  bool initialised = false;
  // The reason the last failed start or window creation gave; kept past
  // Ex_UnInit, as a caller asks for it once it has given up.
  std::u16string lastError;
  HandleTable handles;
  Theme theme;
  std::vector<Window*> windows;
  std::vector<DispatchFrame> frames;
  PaintState paint;
  FontState fonts;
  PictureCache pictures;
  BrushRecords spareRecords;
  PostedEvents posted;  // input posted by the library's tests
};

// The one record of the library's state.
LibraryState& Library();

bool LibraryInitialised();
// Keeps "what: the backend's error" as the reason Ex_GetLastErrorText gives.
void NoteFailure(const char* what);

}  // namespace exdui
