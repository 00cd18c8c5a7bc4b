// Input events the library's own tests post, taken by the message loop ahead
// of the backend's and handled exactly as the backend's are. Internal to the
// library (not exported).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "directui/backend/backend.h"
#include "directui/include/exdui_abi.h"

namespace exdui {

struct PostedEvent {
  BackendEvent event;    // text and window are filled in when it is taken
  HEXHANDLE window = 0;  // the window's handle: it may be gone by then
  std::u16string text;
};

struct PostedEvents {
  std::deque<PostedEvent> queue;
  // The text of the event last taken, valid until the next one is taken, as
  // the backend keeps its own.
  std::u16string current;
};

// The next event for the loop: a posted one first, else what the backend's
// WaitEvent gives within timeoutMs.
bool NextEvent(BackendEvent* event, int32_t timeoutMs);
void ClearPostedEvents();

}  // namespace exdui
