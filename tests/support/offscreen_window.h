// The library's window without a display: the offscreen set-up the window
// tests and benchmarks share.
//
// Header-only on purpose: a test that links the library declares its
// operations as the library exports them (exdui_export.h), one that loads it
// through the client's binding as the binding does (ui/exdui.h). Include one
// of those before this header.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "directui/include/exdui_abi.h"

namespace test_shell {

// The client's binding style: caption bar with title and three buttons,
// moved by the caption, sized by the edges.
constexpr uint32_t kClientBindStyle = 0x30D07;

// Asks the backend for its offscreen display; call before Ex_Init. The
// Windows backend has none: its windows need a display (under wine, the
// X display the test run gives each program), so there it asks nothing.
inline void UseOffscreenDisplay() {
#ifndef _WIN32
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // A plain software frame buffer: SDL would otherwise go through a GL
  // renderer, which is slow here and keeps allocations of unloaded drivers.
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
#endif
}

struct OffscreenWindow {
  HEXHANDLE wnd = 0;
  HEXHANDLE dui = 0;
};

// Starts the library (flags as the client gives them) and opens a bound
// window of width x height with a white background, not yet shown; a handle
// is 0 when its step failed.
inline OffscreenWindow OpenOffscreenWindow(const char16_t* title, int32_t width, int32_t height,
                                           uint32_t bindStyle, ExMsgProc handler) {
  OffscreenWindow w;
  if (Ex_Init(0, 0x800902, 0, nullptr, nullptr, 0, nullptr, 0) == 0) return w;
  w.wnd = Ex_WndCreate(0, nullptr, title, 0, 0, width, height, 0, 0);
  if (w.wnd == 0) return w;
  w.dui = Ex_DUIBindWindowEx(w.wnd, 0, bindStyle, 0, handler);
  if (w.dui != 0) Ex_DUISetLong(w.dui, EXWL_BACKGROUNDCOLOR, static_cast<intptr_t>(0xFFFFFFFFu));
  return w;
}

// Dispatches pending messages until none are left (at most `rounds` times).
inline void PumpMessages(int rounds = 20) {
  for (int i = 0; i < rounds && Ex_WndDispatchPending() > 0; ++i) {
  }
}

}  // namespace test_shell
