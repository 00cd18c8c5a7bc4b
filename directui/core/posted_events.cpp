/*
 * Queues test-posted events in the library's shared state so that NextEvent hands them out before
 * asking the backend. Posting copies the event's text into the queue entry. Taking moves that text
 * into `current` and points the event at it, so the pointer stays valid until the next take. The
 * window is looked up again at take time because it may have closed meanwhile.
 */
#include "directui/core/posted_events.h"

#include <utility>

#include "directui/core/library.h"
#include "directui/core/testing.h"
#include "directui/core/window.h"

namespace exdui {
namespace {

Window* WindowOfHandle(HEXHANDLE handle) {
  // A handle may name the window by its DUI handle or by its native one, and the DUI handle is
  // tried first.
  Window* w = WindowFromDui(handle);
  return w != nullptr ? w : WindowFromWnd(handle);
}

// The oldest posted event whose window still exists; false when none is left.
bool TakePosted(BackendEvent* event) {
  PostedEvents& posted = Library().posted;
  while (!posted.queue.empty()) {
    PostedEvent next = std::move(posted.queue.front());
    posted.queue.pop_front();
    Window* w = WindowOfHandle(next.window);
    // An event whose window is gone or closed is dropped silently, and the loop tries the next
    // one.
    if (w == nullptr || w->closed) continue;
    *event = next.event;
    event->window = w->native;
    posted.current = std::move(next.text);
    // Empty text is reported as a null pointer with length 0.
    event->text = posted.current.empty() ? nullptr : posted.current.data();
    event->textLength = static_cast<int32_t>(posted.current.size());
    return true;
  }
  return false;
}

}  // namespace

bool NextEvent(BackendEvent* event, int32_t timeoutMs) {
  if (TakePosted(event)) return true;
  return Backend().WaitEvent(event, timeoutMs);
}

void ClearPostedEvents() {
  Library().posted.queue.clear();
}

bool PostEventForTesting(HEXHANDLE window, const BackendEvent& event) {
  if (!LibraryInitialised() || WindowOfHandle(window) == nullptr) return false;
  PostedEvent posted{event, window, {}};
  // Text is copied only when there is a pointer and a positive length.
  if (event.text != nullptr && event.textLength > 0)
    posted.text.assign(event.text, static_cast<size_t>(event.textLength));
  Library().posted.queue.push_back(std::move(posted));
  return true;
}

}  // namespace exdui
