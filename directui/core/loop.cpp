// The message loop and timers.
#include <algorithm>
#include <string>

#include "directui/core/font.h"
#include "directui/core/dispatch.h"
#include "directui/core/utf.h"
#include "directui/include/exdui_export.h"
#include "directui/core/library.h"
#include "directui/core/posted_events.h"
#include "directui/core/theme.h"
#include "directui/core/window.h"

namespace exdui {
namespace {

// Events handled by one Ex_WndDispatchPending at most, so that a handler
// that keeps posting events cannot hold the caller forever.
constexpr int kDispatchLimit = 1000;

bool AnyOpenWindow() {
  for (Window* w : AllWindows())
    if (!w->closed) return true;
  return false;
}

void PaintAndPresentAll() {
  for (Window* w : AllWindows()) {
    if (w->closed) continue;
    PaintDirty(w);
    PresentWindow(w);
  }
}

// Milliseconds until the next timer fires; -1 when none is set.
int NextTimerTimeout() {
  const uint64_t now = Backend().Ticks();
  // An overdue timer gives a wait of 0. The result is capped at 2^30 ms, and -1 is returned when
  // no open window has a timer.
  int64_t best = -1;
  for (Window* w : AllWindows()) {
    if (w->closed) continue;
    for (const Timer& t : w->timers) {
      const int64_t wait = t.due > now ? static_cast<int64_t>(t.due - now) : 0;
      if (best < 0 || wait < best) best = wait;
    }
  }
  return static_cast<int>(std::min<int64_t>(best, 1 << 30));
}

Timer* FindTimer(Window* w, Object* obj, int32_t id) {
  for (Timer& t : w->timers)
    if (t.obj == obj && t.id == id) return &t;
  return nullptr;
}

}  // namespace

// Intervals below 1 ms become 1. Setting an id the object already uses replaces its interval and
// due time, so no duplicate entry is made. Objects without a handle get no timer.
void SetObjectTimer(Object* obj, int32_t id, uint32_t intervalMs) {
  Window* w = WindowOf(obj);
  if (w == nullptr || obj->handle == 0) return;
  intervalMs = std::max<uint32_t>(intervalMs, 1);
  const uint64_t due = Backend().Ticks() + intervalMs;
  if (Timer* t = FindTimer(w, obj, id)) {
    t->interval = intervalMs;
    t->due = due;
    return;
  }
  w->timers.push_back(Timer{obj, id, intervalMs, due});
}

void KillObjectTimer(Object* obj, int32_t id) {
  Window* w = WindowOf(obj);
  if (w == nullptr) return;
  std::erase_if(w->timers, [&](const Timer& t) { return t.obj == obj && t.id == id; });
}

// Each due timer is rescheduled from now, not from its old due time, so a late loop fires it once.
// Example: interval 100, due 1000, now 1250 gives one firing and a next due of 1350.
int RunDueTimers() {
  const uint64_t now = Backend().Ticks();
  struct Due {
    Window* window;
    HEXHANDLE obj;
    int32_t id;
  };
  std::vector<Due> due;
  for (Window* w : AllWindows()) {
    if (w->closed) continue;
    for (Timer& t : w->timers) {
      if (t.due > now) continue;
      t.due = now + t.interval;
      // The handle is stored rather than the pointer, so a handler that destroys an object makes
      // the later lookup fail instead of reaching freed memory.
      due.push_back({w, t.obj->handle, t.id});
    }
  }
  // Handlers may set and kill timers: each firing is checked again first.
  int fired = 0;
  for (const Due& d : due) {
    Object* obj = ObjectFromHandle(d.obj);
    if (obj == nullptr || FindTimer(obj->window, obj, d.id) == nullptr) continue;
    SendObjectMessage(obj, EXM_TIMER, d.id, 0);
    ++fired;
  }
  return fired;
}

}  // namespace exdui

using namespace exdui;

// Each round paints, waits for one event no longer than the next timer, drains up to
// kDispatchLimit more without waiting, then runs due timers. It returns 0 once no window is open.
EXDUI_EXPORT int32_t Ex_WndMsgLoop() {
  if (!LibraryInitialised()) return 0;
  while (AnyOpenWindow()) {
    PaintAndPresentAll();
    BackendEvent e;
    if (NextEvent(&e, NextTimerTimeout())) {
      HandleBackendEvent(e);
      int more = kDispatchLimit;
      while (more-- > 0 && AnyOpenWindow() && NextEvent(&e, 0)) HandleBackendEvent(e);
    }
    RunDueTimers();
  }
  return 0;
}

// Never waits. It returns the count of events handled plus timers fired, and paints afterwards so
// that their effects are shown.
EXDUI_EXPORT int32_t Ex_WndDispatchPending() {
  if (!LibraryInitialised()) return 0;
  int handled = 0;
  BackendEvent e;
  while (handled < kDispatchLimit && NextEvent(&e, 0)) {
    HandleBackendEvent(e);
    ++handled;
  }
  handled += RunDueTimers();
  PaintAndPresentAll();
  return handled;
}
